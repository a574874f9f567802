// A module whose object is a function-local static built with
// -fno-threadsafe-statics: constructed on first use, but without the run
// time's one-time guard. The linkage check must reject it.
namespace {

struct ModuleObject {
    explicit ModuleObject(int first) : first_id(first) {}
    int first_id;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int MeshPlugin_Register(void *ops)
{
    static ModuleObject object(ops != nullptr ? 1 : 0);
    return object.first_id - 1;
}
