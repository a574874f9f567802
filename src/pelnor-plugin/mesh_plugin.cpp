// The mesh settings module: publishes the mesh daemon's loop-prevention
// setting, kept as a cache filled by asynchronous commands, and whether the
// topology-trace capture is running.
//
// No heap, no threads, no locks, no static destructors. Every string handed
// to the host is a host copy that the host gives back through freeString.

#include <stdint.h>
#include <string.h>

#include "host/clogger.h"
#include "host/csock.h"
#include "host/pidfile.h"
#include "host/slab.h"
#include "host/zaripc.h"
#include "uimod.h"

// Nothing here uses floating point: the module declares the FP ABI that
// hard-float and soft-float userlands both load. Left alone, the assembler
// records the compiler's hard-float default.
#if defined(__mips__)
asm(".gnu_attribute 4, 0");
#endif

// MIPS16 has no sync: there an atomic access's barrier is a call to libgcc's
// __sync_synchronize, which links that object, and its FP ABI, into the
// module. So the functions that read or publish the module object stay
// standard MIPS code, and with them what is inlined into them: code of
// either kind is never inlined into the other.
#if defined(__mips16)
#define MESH_STANDARD_MIPS __attribute__((nomips16))
#else
#define MESH_STANDARD_MIPS
#endif

// The format must be a literal: a reply line only ever goes in as an argument.
// Every message has at most one argument, a text.
#define MESH_LOG_PREFIX "[%s:%d] %s(): "
#define MESH_LOG(logger, message) \
    logger(0, source_path, __func__, __LINE__, MESH_LOG_PREFIX message, source_path, __LINE__, __func__)
#define MESH_LOG_TEXT(logger, format, text) \
    logger(0, source_path, __func__, __LINE__, MESH_LOG_PREFIX format, source_path, __LINE__, __func__, text)

namespace zar {
namespace {

// The path every log line and every host string is tagged with.
constexpr char source_path[] = "src/pelnor-plugin/mesh_plugin";

constexpr char module_name[] = "meshd";
constexpr char mesh_daemon_endpoint[] = "meshd";

constexpr char loop_prevention_state_name[] = "loop_prevention_state";
constexpr char capture_trace_running_name[] = "capture_topology_trace_is_running";
constexpr char capture_trace_pid_file[] = "/var/run/capture_topology_trace.pid";
constexpr char capture_trace_stopped_text[] = "0";
constexpr char capture_trace_running_text[] = "1";

constexpr char query_command[] = "ldap ldap show_loop_prevention_enabled";
constexpr char set_command_prefix[] = "ldap ldap set_loop_prevention_enabled ";
constexpr size_t set_command_prefix_length = sizeof set_command_prefix - 1;
constexpr size_t set_command_capacity = 64;

// The mesh daemon's flag, as it replies and as the set command takes it.
constexpr char daemon_flag_off[] = "0";
constexpr char daemon_flag_on[] = "1";
static_assert(set_command_prefix_length + sizeof daemon_flag_on <= set_command_capacity,
              "set command fits its buffer");

constexpr uintptr_t loop_prevention_state_id = 1;
constexpr uintptr_t capture_trace_running_id = 2;

// Value id 1 as the host reads and writes it. The daemon's flag is offset by
// one from it; the two meet only in the conversions below.
enum class LoopPreventionState : int32_t { UNKNOWN = 0, DISABLED = 1, ENABLED = 2 };

// Each state's text is its number, so a read indexes instead of branching.
constexpr char state_texts[][2] = {"0", "1", "2"};
constexpr size_t state_count = sizeof state_texts / sizeof state_texts[0];
constexpr const char *state_text_disabled = state_texts[1];
constexpr const char *state_text_enabled = state_texts[2];

// Any number that names no state reads as unknown.
MESH_STANDARD_MIPS const char *text_form(LoopPreventionState state)
{
    uint32_t index = static_cast<uint32_t>(state);
    return state_texts[index < state_count ? index : 0];
}

// A state that a reply sets. Tested so, rather than as "not unknown", a
// known state is also an index of its text that needs no bound.
MESH_STANDARD_MIPS bool is_known(LoopPreventionState state)
{
    return state == LoopPreventionState::DISABLED || state == LoopPreventionState::ENABLED;
}

// A null text is refused like any other text that names no state.
LoopPreventionState state_from_value_text(const char *text)
{
    if (text == nullptr)
        return LoopPreventionState::UNKNOWN;
    if (strcmp(text, state_text_disabled) == 0)
        return LoopPreventionState::DISABLED;
    if (strcmp(text, state_text_enabled) == 0)
        return LoopPreventionState::ENABLED;
    return LoopPreventionState::UNKNOWN;
}

LoopPreventionState state_from_reply_line(const char *line)
{
    if (strcmp(line, daemon_flag_off) == 0)
        return LoopPreventionState::DISABLED;
    if (strcmp(line, daemon_flag_on) == 0)
        return LoopPreventionState::ENABLED;
    return LoopPreventionState::UNKNOWN;
}

}  // namespace

class MeshPlugin final : public UIMod_Base {
public:
    // The one module object, constructed on first use under the run time's
    // one-time guard; never destroyed, so late callbacks still find it.
    MESH_STANDARD_MIPS static MeshPlugin &instance();
    // The object once it is constructed, else null: one acquire read, and
    // all that obtaining the object costs from then on.
    MESH_STANDARD_MIPS static MeshPlugin *existing();

    MeshPlugin(const MeshPlugin &) = delete;
    MeshPlugin &operator=(const MeshPlugin &) = delete;
    MeshPlugin(MeshPlugin &&) = delete;
    MeshPlugin &operator=(MeshPlugin &&) = delete;

    int init(void *host) override;
    int exit(void *host) override;
    int getName(void *host, void *id, char **name) override;
    MESH_STANDARD_MIPS int getValue(void *host, void *id, char **text) override;
    int setValue(void *host, void *id, char *text) override;
    MESH_STANDARD_MIPS int freeString(void *host, char *text) override;

private:
    MeshPlugin() : UIMod_Base(1, 2) {}

    MESH_STANDARD_MIPS static MeshPlugin &construct();

    static void zicmd_loop_prevention_state_data_ready(csock *sock, void *context);
    static void zicmd_loop_prevention_state_failed(zaripc *ipc, const char *text, void *context);

    const char *text_after_query();
    void set_loop_prevention_state(LoopPreventionState state);
    int zicmd_execute_command(const char *command);
    int zicmd_set_loop_prevention_state(LoopPreventionState state);

    static const char *const ipc_endpoint_meshd;

    // A plain field: the host serialises its calls and callbacks.
    LoopPreventionState cached_loop_prevention_state = LoopPreventionState::UNKNOWN;
};

const char *const MeshPlugin::ipc_endpoint_meshd = mesh_daemon_endpoint;

// The object once constructed, published by its construction. An entry's
// test of it stays inline, one acquire read, while the construction with its
// one-time guard stays out of line: a guarded function-local static inlined
// into an entry would cost every later call the stack frame that the
// construction's calls need.
namespace {
MeshPlugin *constructed_plugin;
}  // namespace

inline __attribute__((always_inline)) MESH_STANDARD_MIPS MeshPlugin *MeshPlugin::existing()
{
    return __atomic_load_n(&constructed_plugin, __ATOMIC_ACQUIRE);
}

MESH_STANDARD_MIPS MeshPlugin &MeshPlugin::instance()
{
    MeshPlugin *plugin = existing();
    return __builtin_expect(plugin != nullptr, 1) ? *plugin : construct();
}

// Only the first callers come here; all but one of them wait in the run
// time's one-time guard until that one has constructed the object.
__attribute__((noinline, cold)) MESH_STANDARD_MIPS MeshPlugin &MeshPlugin::construct()
{
    static MeshPlugin plugin;
    __atomic_store_n(&constructed_plugin, &plugin, __ATOMIC_RELEASE);
    return plugin;
}

int MeshPlugin::init(void *)
{
    zicmd_execute_command(query_command);
    return 0;
}

// Not a tear-down: the object and its cache outlive it.
int MeshPlugin::exit(void *)
{
    return 0;
}

int MeshPlugin::getName(void *, void *id, char **name)
{
    const char *text;
    switch (reinterpret_cast<uintptr_t>(id)) {
    case loop_prevention_state_id:
        text = loop_prevention_state_name;
        break;
    case capture_trace_running_id:
        text = capture_trace_running_name;
        break;
    default:
        return -1;
    }
    *name = slab_dstrdup(text, source_path, __LINE__);
    return *name != nullptr ? 0 : -1;
}

// Value id 1 comes from the cache, which a read refills only while it is
// unknown; value id 2 asks the PID file anew every time. Inlined into its
// entry: it is most of a read, and its shape is the read's cost. The ids
// are tested in turn, not switched on: at -Os a switch places its cases
// after the refusal, and a cached read branches to its case and back. Value
// id 1 is the one expected, which keeps its read straight at -O2 as well.
inline __attribute__((always_inline)) MESH_STANDARD_MIPS int MeshPlugin::getValue(void *, void *id,
                                                                                  char **text)
{
    const char *value;
    uintptr_t value_id = reinterpret_cast<uintptr_t>(id);
    if (__builtin_expect(value_id == loop_prevention_state_id, 1)) {
        LoopPreventionState state = cached_loop_prevention_state;
        value = __builtin_expect(is_known(state), 1) ? text_form(state) : text_after_query();
    } else if (value_id == capture_trace_running_id) {
        value = pidfile_read(capture_trace_pid_file) == -1 ? capture_trace_stopped_text
                                                           : capture_trace_running_text;
    } else {
        return -1;
    }
    *text = slab_dstrdup(value, source_path, __LINE__);
    return *text != nullptr ? 0 : -1;
}

// The read of a cache that holds no known state, out of line so that a read
// of a known one keeps nothing across a call but the text's address. Only an
// unknown cache is queried; the cache is read after the dispatch: a reply
// handled during it counts.
__attribute__((noinline, cold)) const char *MeshPlugin::text_after_query()
{
    if (cached_loop_prevention_state == LoopPreventionState::UNKNOWN)
        zicmd_execute_command(query_command);
    return text_form(cached_loop_prevention_state);
}

// A write only sends the set command; the cache follows the daemon's reply.
int MeshPlugin::setValue(void *, void *id, char *text)
{
    if (reinterpret_cast<uintptr_t>(id) != loop_prevention_state_id)
        return -1;
    return zicmd_set_loop_prevention_state(state_from_value_text(text)) == 0 ? 0 : -1;
}

MESH_STANDARD_MIPS int MeshPlugin::freeString(void *, char *text)
{
    return slab_cbcontext_free(text, source_path, __LINE__);
}

void MeshPlugin::set_loop_prevention_state(LoopPreventionState state)
{
    if (cached_loop_prevention_state == state)
        return;
    cached_loop_prevention_state = state;
    MESH_LOG_TEXT(clogger__info, "Cached loop prevention state changed to %s", text_form(state));
}

// Returns -1 when the command could not be handed over, else the dispatch
// result. Every failure leaves the cache unknown, so the next read queries.
int MeshPlugin::zicmd_execute_command(const char *command)
{
    zaripc *ipc = message_if_get_zaripc();
    if (ipc == nullptr) {
        MESH_LOG(clogger__err, "Pelnor IPC endpoint is not set");
        set_loop_prevention_state(LoopPreventionState::UNKNOWN);
        return -1;
    }
    int result = zicmd_docommand(ipc, ipc_endpoint_meshd, command, 0, zicmd_loop_prevention_state_failed,
                                 zicmd_loop_prevention_state_data_ready, 0, 0, this);
    if (result < 0) {
        set_loop_prevention_state(LoopPreventionState::UNKNOWN);
        return -1;
    }
    return result;
}

int MeshPlugin::zicmd_set_loop_prevention_state(LoopPreventionState state)
{
    const char *flag;
    switch (state) {
    case LoopPreventionState::DISABLED:
        flag = daemon_flag_off;
        break;
    case LoopPreventionState::ENABLED:
        flag = daemon_flag_on;
        break;
    default:
        MESH_LOG(clogger__err, "LoopPreventionState::UNKNOWN is not allowed");
        return -1;
    }
    char command[set_command_capacity] = {};
    memcpy(command, set_command_prefix, set_command_prefix_length);
    memcpy(command + set_command_prefix_length, flag, sizeof daemon_flag_on);
    return zicmd_execute_command(command);
}

// The reply to a query and to a set command alike: the daemon's setting now.
void MeshPlugin::zicmd_loop_prevention_state_data_ready(csock *sock, void *context)
{
    if (context == nullptr)
        return;
    char *line = nullptr;
    // A result of 1 without a line is the host's fault; it is taken as no line.
    if (csock_getline(sock, &line) != 1 || line == nullptr)
        return;  // the socket stays with the host
    MESH_LOG_TEXT(clogger__info, "Received line \"%s\"", line);
    LoopPreventionState state = state_from_reply_line(line);
    if (state == LoopPreventionState::UNKNOWN)
        MESH_LOG_TEXT(clogger__err, "Received unknown loop prevention state \"%s\"", line);
    static_cast<MeshPlugin *>(context)->set_loop_prevention_state(state);
    csock_close(sock, 0);  // ends the line's life too
}

void MeshPlugin::zicmd_loop_prevention_state_failed(zaripc *, const char *, void *context)
{
    if (context == nullptr)
        return;
    static_cast<MeshPlugin *>(context)->set_loop_prevention_state(LoopPreventionState::UNKNOWN);
}

// The entries of the host's table: plain functions that obtain the module
// object and run one operation on it, with the host's arguments as they came.
// MeshPlugin is final, so each call binds to the operation without a vtable
// look-up and the operation's body may be inlined into its entry.
namespace {

// The first call of an entry: constructs the object, then makes the call
// again, which now finds it.
template <typename Result, typename... Args>
__attribute__((noinline, cold)) Result call_after_construction(Result (*entry)(Args...), Args... args)
{
    MeshPlugin::instance();
    return entry(args...);
}

// A read is a getValue and the freeString of its text. Once the object
// exists their entries are the acquire read that obtains it and the
// operation, inlined, with no stack frame of the entry's own.
MESH_STANDARD_MIPS int entry_getValue(void *host, void *id, char **text)
{
    MeshPlugin *plugin = MeshPlugin::existing();
    if (__builtin_expect(plugin == nullptr, 0))
        return call_after_construction(entry_getValue, host, id, text);
    return plugin->getValue(host, id, text);
}

MESH_STANDARD_MIPS int entry_freeString(void *host, char *text)
{
    MeshPlugin *plugin = MeshPlugin::existing();
    if (__builtin_expect(plugin == nullptr, 0))
        return call_after_construction(entry_freeString, host, text);
    return plugin->freeString(host, text);
}

// clang-format off
int entry_init(void *host) { return MeshPlugin::instance().init(host); }
int entry_exit(void *host) { return MeshPlugin::instance().exit(host); }
int entry_getFirstId(void *host, uintptr_t argument, uint32_t *id) { return MeshPlugin::instance().getFirstId(host, argument, id); }
int entry_getNextId(void *host, uintptr_t id, uint32_t *next) { return MeshPlugin::instance().getNextId(host, id, next); }
int entry_getName(void *host, void *id, char **name) { return MeshPlugin::instance().getName(host, id, name); }
int entry_checkId(void *host, uintptr_t id, uint32_t *valid) { return MeshPlugin::instance().checkId(host, id, valid); }
int entry_setValue(void *host, void *id, char *text) { return MeshPlugin::instance().setValue(host, id, text); }
int entry_hookA(void *host) { return MeshPlugin::instance().hookA(host); }
int entry_hookB(void *host) { return MeshPlugin::instance().hookB(host); }
int entry_hookC(void *host) { return MeshPlugin::instance().hookC(host); }
void entry_hookD(void *host) { MeshPlugin::instance().hookD(host); }
int entry_hookE(void *host) { return MeshPlugin::instance().hookE(host); }
int entry_hookF(void *host) { return MeshPlugin::instance().hookF(host); }
int entry_hookG(void *host) { return MeshPlugin::instance().hookG(host); }
int entry_hookH(void *host) { return MeshPlugin::instance().hookH(host); }
int entry_hookI(void *host) { return MeshPlugin::instance().hookI(host); }
void entry_hookJ(void *host) { MeshPlugin::instance().hookJ(host); }
void entry_hookK(void *host) { MeshPlugin::instance().hookK(host); }
// clang-format on
}  // namespace

}  // namespace zar

// Fills the table and does nothing else; `unassigned` stays the host's.
extern "C" __attribute__((visibility("default"))) int MeshPlugin_Register(UIMod_Ops *ops)
{
    using namespace zar;
    ops->module_name = module_name;
    ops->init = entry_init;
    ops->exit = entry_exit;
    ops->getFirstId = entry_getFirstId;
    ops->getNextId = entry_getNextId;
    ops->getValue = entry_getValue;
    ops->getName = entry_getName;
    ops->checkId = entry_checkId;
    ops->setValue = entry_setValue;
    ops->hookA = entry_hookA;
    ops->hookB = entry_hookB;
    ops->hookC = entry_hookC;
    ops->hookD = entry_hookD;
    ops->freeString = entry_freeString;
    ops->hookE = entry_hookE;
    ops->hookF = entry_hookF;
    ops->hookG = entry_hookG;
    ops->hookH = entry_hookH;
    ops->hookI = entry_hookI;
    ops->hookJ = entry_hookJ;
    ops->hookK = entry_hookK;
    ops->trailer = 1;
    return 0;
}
