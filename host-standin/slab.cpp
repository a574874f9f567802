// Host strings: real heap copies, accounted so that a string never released,
// or released twice, shows up.
#include <cstdlib>
#include <cstring>

#include "host/slab.h"
#include "registry.h"

// While copies_to_fail is above 0, each call uses one up and returns null: after fail_copies(2)
// two calls fail and the third copies. A failed copy is still recorded, with a null pointer, but
// does not count as live.
extern "C" char *slab_dstrdup(const char *text, const char *file, int line)
{
    standin::detail::Serviced serviced(__func__, text);
    char *copy = nullptr;
    if (serviced->copies_to_fail > 0)
        --serviced->copies_to_fail;
    else
        copy = strdup(text);
    serviced->copies.push_back({copy, text, file, line});
    if (copy != nullptr)
        serviced->live.emplace(copy, text);
    return copy;
}

extern "C" int slab_cbcontext_free(void *pointer, const char *file, int line)
{
    standin::detail::Serviced serviced(__func__);
    serviced->releases.push_back({pointer, {}, file, line});
    if (pointer != nullptr) {
        // Only a pointer still in the live map is freed. A second release finds no entry and
        // becomes a fault instead of a double free; a null pointer is recorded without a fault.
        if (serviced->live.erase(pointer) == 1)
            std::free(pointer);
        else
            serviced->faults.push_back("released a host string that is not live");
    }
    // The scripted result does not depend on what happened above: a string is freed even when this
    // reports a failure.
    return serviced->release_result;
}

void standin::fail_copies(int count)
{
    detail::Locked locked;
    locked->copies_to_fail = count;
}

void standin::set_release_result(int result)
{
    detail::Locked locked;
    locked->release_result = result;
}

std::vector<standin::SlabCall> standin::copies(size_t from)
{
    return detail::snapshot(&detail::State::copies, from);
}

std::vector<standin::SlabCall> standin::releases(size_t from)
{
    return detail::snapshot(&detail::State::releases, from);
}

int standin::live_strings()
{
    detail::Locked locked;
    return static_cast<int>(locked->live.size());
}
