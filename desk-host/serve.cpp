// Reads do not turn the event loop: what a read sends is answered at the
// next wait, as on the device, where the host's loop runs between requests.
// A write waits for its answer, so that the read after it tells whether it
// took.
#include "serve.h"

#include <algorithm>
#include <optional>
#include <string>

#include "ipc.h"
#include "output.h"
#include "printable.h"
#include "report.h"
#include "values.h"

namespace desk {

namespace {

ValueReading read(Module &module, uint32_t id)
{
    Module::Text name = module.name(id);
    Module::Text value = module.value(id);
    std::string_view known_meaning;
    if (name.result == 0 && value.result == 0)
        known_meaning = meaning(known_value(name.text), value.text);
    return {id, name, value, known_meaning};
}

// The value's text with its meaning, as the read shows it.
std::string shown(const ValueReading &reading)
{
    if (reading.value.result != 0)
        return "unreadable (getValue " + std::to_string(reading.value.result) + ")";
    return reading.value.text + (reading.meaning.empty() ? "" : " (" + std::string(reading.meaning) + ")");
}

// A read that did not give the value: getValue failed, or gave the text that
// says the module does not know it.
bool unknown(const ValueReading &reading)
{
    if (reading.value.result != 0)
        return true;
    const KnownValue *known = known_value(reading.name.text);
    return known != nullptr && !known->unknown.empty() && reading.value.text == known->unknown;
}

// Reports a read that did not give the value, with how the last command
// ended: the module's knowledge of a value follows its commands' fates.
int reported_unknown(const ValueReading &reading, RequestOutput &out)
{
    const std::vector<CommandEnd> &ends = command_ends();
    std::string why = reading.name.text + " is " + shown(reading) + ": " +
                      (ends.empty() ? "no command has ended" : ends.back().brief);
    report("%s", why.c_str());
    out.note("why", why);
    return status_unknown;
}

int failed(RequestOutput &out, const std::string &why)
{
    report("%s", why.c_str());
    out.note("error", why);
    out.finish(false);
    return 1;
}

std::optional<uint32_t> resolve(Module &module, const std::string &wanted, std::string &error)
{
    std::optional<uint64_t> number = parse_id(wanted);
    for (uint32_t id : module.ids()) {
        if (number ? *number == id : module.name(id).text == wanted)
            return id;
    }
    error = number ? "no value with id " + printable(wanted) : "no value named '" + printable(wanted) + "'";
    return std::nullopt;
}

// Why a write did not take: deskhost's own knowledge of the value when the
// module refused it, else how the last command of the write ended.
std::string why_not_taken(const std::string &name, const std::string &asked, int result,
                          const ValueReading &now, const std::optional<CommandEnd> &last_end)
{
    if (const KnownValue *known = known_value(name); known != nullptr && result != 0) {
        if (known->writable.empty())
            return name + " is read-only";
        if (std::find(known->writable.begin(), known->writable.end(), asked) == known->writable.end())
            return name + " takes " + writable_texts(*known) + ", not '" + printable(asked) + "'";
    }
    std::string why = name + " is " + shown(now) + ", not " + printable(asked) + ": ";
    if (last_end)
        return why + last_end->brief;
    return why + (commands_waiting() > 0 ? "its command still waits for an answer" : "nothing was sent");
}

int set(Module &module, uint32_t id, const std::string &asked, RequestOutput &out)
{
    std::string name = module.name(id).text;
    size_t ended_before = command_ends().size();
    int result = module.set(id, asked);
    out.set_result(asked, result);
    if (result == 0)
        run_until_idle();
    // Taken before the read back, which may send a query of its own.
    std::optional<CommandEnd> last_end;
    if (command_ends().size() > ended_before)
        last_end = command_ends().back();
    ValueReading now = read(module, id);
    out.reading(now);
    if (result == 0 && now.value.result == 0 && now.value.text == asked) {
        out.finish(true);
        return 0;
    }
    std::string why = why_not_taken(name, asked, result, now, last_end);
    report("%s", why.c_str());
    out.note("why", why);
    out.finish(false);
    return 1;
}

}  // namespace

int serve(Module &module, const Request &request, Format format)
{
    RequestOutput out(format, request_name(request.kind));
    if (request.kind == Request::walk) {
        int status = 0;
        for (uint32_t id : module.ids()) {
            ValueReading reading = read(module, id);
            out.reading(reading);
            if (unknown(reading))
                status = reported_unknown(reading, out);
        }
        out.finish(status == 0);
        return status;
    }
    if (request.kind == Request::table) {
        for (const Module::Field &field : module.table())
            out.field(field);
        std::string missing = module.missing_entries();
        if (!missing.empty())
            return failed(out, "MeshPlugin_Register left " + missing + " empty");
        out.finish(true);
        return 0;
    }
    std::string error;
    std::optional<uint32_t> id = resolve(module, request.arguments[0], error);
    if (!id)
        return failed(out, error);
    if (request.kind == Request::set)
        return set(module, *id, request.arguments[1], out);
    ValueReading reading = read(module, *id);
    out.reading(reading);
    int status = unknown(reading) ? reported_unknown(reading, out) : 0;
    out.finish(status == 0);
    return status;
}

}  // namespace desk
