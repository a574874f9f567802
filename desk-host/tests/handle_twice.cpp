// A module that asks for the IPC handle twice before each command it sends,
// as a module may: however often it asks, each command must take one -d
// mode. Its one value, "reply" (id 1), reads as the last reply line, and each
// read sends a query.
#include <cstdint>
#include <cstring>

#include "host/csock.h"
#include "host/slab.h"
#include "host/zaripc.h"
#include "uimod.h"

namespace {

char last_reply[16] = "none";

void ready(csock *sock, void *)
{
    char *line = nullptr;
    if (csock_getline(sock, &line) == 1)
        std::strncpy(last_reply, line, sizeof last_reply - 1);
    csock_close(sock, 0);
}

void failed(zaripc *, const char *, void *) {}

void send_query()
{
    if (message_if_get_zaripc() == nullptr)
        return;
    if (zaripc *ipc = message_if_get_zaripc())
        zicmd_docommand(ipc, "meshd", "ldap ldap show_loop_prevention_enabled", 0, failed, ready, 0, 0,
                        nullptr);
}

int init(void *)
{
    send_query();
    return 0;
}

int succeed(void *)
{
    return 0;
}

int first_id(void *, uintptr_t, uint32_t *id)
{
    *id = 1;
    return 0;
}

int no_next_id(void *, uintptr_t, uint32_t *)
{
    return -1;
}

int text_of(void *id, const char *text, char **copy)
{
    if (reinterpret_cast<uintptr_t>(id) != 1)
        return -1;
    *copy = slab_dstrdup(text, "handle_twice", __LINE__);
    return *copy != nullptr ? 0 : -1;
}

int name(void *, void *id, char **text)
{
    return text_of(id, "reply", text);
}

int value(void *, void *id, char **text)
{
    int result = text_of(id, last_reply, text);
    send_query();
    return result;
}

int refuse(void *, void *, char *)
{
    return -1;
}

int release(void *, char *text)
{
    return slab_cbcontext_free(text, "handle_twice", __LINE__);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int MeshPlugin_Register(UIMod_Ops *ops)
{
    ops->module_name = "handle_twice";
    ops->init = init;
    ops->exit = succeed;
    ops->getFirstId = first_id;
    ops->getNextId = no_next_id;
    ops->getName = name;
    ops->getValue = value;
    ops->setValue = refuse;
    ops->freeString = release;
    return 0;
}
