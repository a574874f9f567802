// Loads the built module as the host does and has it fill an entry table.
#ifndef BENCH_MODULE_TABLE_H
#define BENCH_MODULE_TABLE_H

#include "uimod.h"

// The built module, loaded as the host loads it, fills `ops`.
// The module stays loaded for the life of the process. Returns false, with
// the reason on stderr, when any step fails.
bool load_module_table(UIMod_Ops *ops);

// Makes the cache of value id 1 known: a read sends the query, the host
// answers it with the daemon's "1". Returns false unless a read then yields
// "2" and sends nothing.
bool make_cache_known(const UIMod_Ops &ops, void *host);

#endif
