// The entry table a host hands to a UI module, and the base class of the
// module object behind it.
#ifndef PELNOR_PLUGIN_UIMOD_H
#define PELNOR_PLUGIN_UIMOD_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Owned by the host. The module writes it once, in MeshPlugin_Register, and
// keeps no pointer to it. Every entry takes the host's context first and
// never reads it; out-parameters are written only on success.
typedef struct UIMod_Ops {
    const char *module_name;  // "meshd", a constant valid while the module is loaded
    int (*init)(void *host);  // queries the mesh daemon; 0
    int (*exit)(void *host);  // 0; the module stays usable
    int (*getFirstId)(void *host, uintptr_t argument, uint32_t *id);  // 0 yields 1; else -1
    int (*getNextId)(void *host, uintptr_t id, uint32_t *next);       // id + 1 within the ids; else -1
    // 0 with a fresh host string in *text, which the host releases with
    // freeString; -1 for an unknown id (untouched *text) or a failed copy
    // (NULL in *text).
    int (*getValue)(void *host, void *id, char **text);
    int (*getName)(void *host, void *id, char **name);          // as getValue, for the name
    int (*checkId)(void *host, uintptr_t id, uint32_t *valid);  // 1 for ids up to the last; else -1
    int (*setValue)(void *host, void *id, char *text);  // 0 when the set command's dispatch gave 0; else -1
    int (*hookA)(void *host);                           // -1
    int (*hookB)(void *host);                           // -1
    int (*hookC)(void *host);                           // -1
    void (*hookD)(void *host);                          // nothing
    int (*freeString)(void *host, char *text);          // releases a string of getValue or getName
    uintptr_t unassigned;                               // the host's; the module leaves it as it is
    int (*hookE)(void *host);                           // 0
    int (*hookF)(void *host);                           // -2
    int (*hookG)(void *host);                           // -2
    int (*hookH)(void *host);                           // 0
    int (*hookI)(void *host);                           // 0
    void (*hookJ)(void *host);                          // nothing
    void (*hookK)(void *host);                          // nothing
    uint32_t trailer;                                   // 1
} UIMod_Ops;

// The one function a host looks up by name. Fills `ops` and returns 0; it
// constructs nothing and calls no host service.
typedef int MeshPlugin_Register_fn(UIMod_Ops *ops);

#ifdef __cplusplus
}
#endif

// A check of the layout at compile time that fails with MESSAGE: C++'s
// static_assert, C11's _Static_assert (C's <assert.h> need not spell it
// static_assert, and uClibc-ng's does not), and in C99, which has neither,
// an array type NAME whose size is negative where the check fails.
#if defined(__cplusplus)
#define UIMOD_CHECK(condition, name, message) static_assert(condition, message)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define UIMOD_CHECK(condition, name, message) _Static_assert(condition, message)
#else
#define UIMOD_CHECK(condition, name, message) typedef char uimod_check_##name[(condition) ? 1 : -1]
#endif

// Each field takes one pointer-wide word: on the 32-bit target, 23 words of
// 4 bytes. Each offset and the size are exact, on every target.
#define UIMOD_OPS_FIELD_AT(field, index)                                                   \
    UIMOD_CHECK(offsetof(UIMod_Ops, field) == (index) * sizeof(void *), field##_misplaced, \
                #field " misplaced")
UIMOD_OPS_FIELD_AT(module_name, 0);
UIMOD_OPS_FIELD_AT(init, 1);
UIMOD_OPS_FIELD_AT(exit, 2);
UIMOD_OPS_FIELD_AT(getFirstId, 3);
UIMOD_OPS_FIELD_AT(getNextId, 4);
UIMOD_OPS_FIELD_AT(getValue, 5);
UIMOD_OPS_FIELD_AT(getName, 6);
UIMOD_OPS_FIELD_AT(checkId, 7);
UIMOD_OPS_FIELD_AT(setValue, 8);
UIMOD_OPS_FIELD_AT(hookA, 9);
UIMOD_OPS_FIELD_AT(hookB, 10);
UIMOD_OPS_FIELD_AT(hookC, 11);
UIMOD_OPS_FIELD_AT(hookD, 12);
UIMOD_OPS_FIELD_AT(freeString, 13);
UIMOD_OPS_FIELD_AT(unassigned, 14);
UIMOD_OPS_FIELD_AT(hookE, 15);
UIMOD_OPS_FIELD_AT(hookF, 16);
UIMOD_OPS_FIELD_AT(hookG, 17);
UIMOD_OPS_FIELD_AT(hookH, 18);
UIMOD_OPS_FIELD_AT(hookI, 19);
UIMOD_OPS_FIELD_AT(hookJ, 20);
UIMOD_OPS_FIELD_AT(hookK, 21);
UIMOD_OPS_FIELD_AT(trailer, 22);
#undef UIMOD_OPS_FIELD_AT
UIMOD_CHECK(sizeof(UIMod_Ops) == 23 * sizeof(void *), UIMod_Ops_size, "UIMod_Ops size: 23 words");
#undef UIMOD_CHECK

#ifdef __cplusplus
namespace zar {
namespace {

// The operations behind the entry table, in the order of their virtual
// slots. There is no destructor: the one module object is never destroyed.
// None is pure: an unoptimised build would otherwise import the run time's
// __cxa_pure_virtual for the base's own vtable. The six the module overrides
// only fail here.
class UIMod_Base {
public:
    virtual int init(void *) { return -1; }
    virtual int exit(void *) { return -1; }
    virtual int getFirstId(void *host, uintptr_t argument, uint32_t *id);
    virtual int getNextId(void *host, uintptr_t id, uint32_t *next);
    virtual int checkId(void *host, uintptr_t id, uint32_t *valid);
    virtual int getName(void *, void *, char **) { return -1; }
    virtual int getValue(void *, void *, char **) { return -1; }
    virtual int setValue(void *, void *, char *) { return -1; }
    virtual int hookA(void *) { return -1; }
    virtual int hookB(void *) { return -1; }
    virtual int hookC(void *) { return -1; }
    virtual void hookD(void *) {}
    virtual int freeString(void *, char *) { return -1; }
    virtual int hookE(void *) { return 0; }
    virtual int hookF(void *) { return -2; }
    virtual int hookG(void *) { return -2; }
    virtual int hookH(void *) { return 0; }
    virtual int hookI(void *) { return 0; }
    virtual void hookJ(void *) {}
    virtual void hookK(void *) {}

protected:
    UIMod_Base(uint32_t first, uint32_t last) : first_id(first), last_id(last) {}

    // Set at construction, never changed: the id operations need no lock.
    const uint32_t first_id;
    const uint32_t last_id;
};

inline int UIMod_Base::getFirstId(void *, uintptr_t argument, uint32_t *id)
{
    if (argument != 0)
        return -1;
    *id = 1;
    return 0;
}

inline int UIMod_Base::getNextId(void *, uintptr_t id, uint32_t *next)
{
    if (id < first_id || id >= last_id)
        return -1;
    *next = static_cast<uint32_t>(id + 1);
    return 0;
}

// There is no lower bound: every id up to the last one passes.
inline int UIMod_Base::checkId(void *, uintptr_t id, uint32_t *valid)
{
    if (id > last_id)
        return -1;
    *valid = 1;
    return 0;
}

}  // namespace
}  // namespace zar
#endif

#endif
