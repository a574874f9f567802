// The fuzzers' oracles fire on what breaks them: each case is a sound
// outcome with one fault planted, and names the check that must catch it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "contract.h"
#include "expected.h"
#include "host/clogger.h"
#include "host/zaripc.h"
#include "report_oracle.h"
#include "standin.h"

namespace {

// The ELF header's first 20 bytes of a file for the device: ELF32 (byte 4),
// big endian (5), a shared object (e_type at 16) for MIPS (e_machine at 18).
std::vector<unsigned char> device_file()
{
    std::vector<unsigned char> file(512, 0);
    const unsigned char header[] = {0x7f, 'E', 'L', 'F', 1, 2, 1};
    std::copy(std::begin(header), std::end(header), file.begin());
    file[17] = 3;
    file[19] = 8;
    return file;
}

// The report of a module that the device loads.
desk::Inspection loadable()
{
    desk::Inspection inspection;
    inspection.file = fuzz::inspected_name;
    inspection.elf_class = "ELF32";
    inspection.byte_order = "big endian";
    inspection.machine = "MIPS";
    inspection.type = "shared object";
    inspection.fp_abi = "any: hard or soft float";
    inspection.isa = "MIPS32r1";
    inspection.soname = "libmesh_plugin.so.0";
    inspection.sections = "sound";
    inspection.exports = {"MeshPlugin_Register"};
    inspection.imports = {"slab_dstrdup"};
    inspection.entries = "not checked: the file is not for the machine deskhost runs on";
    return inspection;
}

constexpr char not_elf[] = "module.so is not an ELF file";
constexpr char too_large[] = "a report far larger than the file";
constexpr char out_of_order[] = "the report lacks a line or has one out of its order";
constexpr char entries_missing[] = "entries are missing, though the file is not to be loaded here";
constexpr char mips_only[] = "an FP ABI or ISA for a file not for MIPS";
constexpr char empty_text[] = "an empty warning or refusal";
constexpr char not_device[] = "a file not for the device is said to load there";
constexpr char not_register_only[] =
    "a file exporting more or less than MeshPlugin_Register is said to load on the device";

struct ReportCase {
    const char *name;
    std::function<void(std::optional<desk::Inspection> &, std::string &, std::vector<unsigned char> &)> plant;
    const char *breach;  // nullptr: sound
};

const ReportCase report_cases[] = {
    {"loadable", [](auto &, auto &, auto &) {}, nullptr},
    {"refused_file_not_for_the_device",
     [](auto &inspection, auto &, auto &file) {
         file[18] = 0x28;
         inspection->refusals = {"ARM, not MIPS"};
     },
     nullptr},
    {"no_elf_file_with_its_reason",
     [](auto &inspection, auto &error, auto &) {
         inspection.reset();
         error = not_elf;
     },
     nullptr},
    {"no_report_and_another_reason",
     [](auto &inspection, auto &error, auto &) {
         inspection.reset();
         error = "cannot read module.so";
     },
     "no report, and no reason why"},
    {"report_larger_than_its_file",
     [](auto &inspection, auto &, auto &file) {
         file.resize(20);
         inspection->imports.push_back(std::string(64 * 20 + 4096, 'x'));
     },
     too_large},
    {"no_class_line", [](auto &inspection, auto &, auto &) { inspection->elf_class.clear(); }, out_of_order},
    {"no_sections_line", [](auto &inspection, auto &, auto &) { inspection->sections.clear(); },
     out_of_order},
    {"no_entries_line", [](auto &inspection, auto &, auto &) { inspection->entries.clear(); },
     entries_missing},
    {"entries_of_a_file_to_load_here",
     [](auto &inspection, auto &, auto &) { inspection->loadable_here = true; }, entries_missing},
    {"isa_of_a_file_not_for_mips",
     [](auto &inspection, auto &, auto &) {
         inspection->machine = "ARM";
         inspection->fp_abi.clear();
     },
     mips_only},
    {"empty_warning", [](auto &inspection, auto &, auto &) { inspection->warnings = {""}; }, empty_text},
    {"empty_refusal", [](auto &inspection, auto &, auto &) { inspection->refusals = {""}; }, empty_text},
    {"loads_though_elf64", [](auto &, auto &, auto &file) { file[4] = 2; }, not_device},
    {"loads_though_little_endian", [](auto &, auto &, auto &file) { file[5] = 1; }, not_device},
    {"loads_though_executable", [](auto &, auto &, auto &file) { file[17] = 2; }, not_device},
    {"loads_though_for_arm", [](auto &, auto &, auto &file) { file[19] = 0x28; }, not_device},
    {"loads_though_cut_before_its_machine", [](auto &, auto &, auto &file) { file.resize(19); }, not_device},
    {"loads_with_register_named_twice",
     [](auto &inspection, auto &, auto &) { inspection->exports.push_back("MeshPlugin_Register"); }, nullptr},
    {"loads_with_a_second_export",
     [](auto &inspection, auto &, auto &) { inspection->exports.push_back("extra_entry"); },
     not_register_only},
    {"loads_with_no_export", [](auto &inspection, auto &, auto &) { inspection->exports.clear(); },
     not_register_only},
};

// A case is shown by its name.
void PrintTo(const ReportCase &test, std::ostream *out)
{
    *out << test.name;
}

class ReportOracle : public testing::TestWithParam<ReportCase> {};

TEST_P(ReportOracle, NamesThePlantedFault)
{
    std::optional<desk::Inspection> inspection = loadable();
    std::string error;
    std::vector<unsigned char> file = device_file();
    GetParam().plant(inspection, error, file);
    const char *breach = fuzz::report_breach(inspection, error, file.data(), file.size());
    if (GetParam().breach == nullptr)
        EXPECT_EQ(breach, nullptr) << breach;
    else
        EXPECT_STREQ(breach, GetParam().breach);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportOracle, testing::ValuesIn(report_cases),
                         [](const auto &test) { return std::string(test.param.name); });

// A step that answers a query with "1": the reply line logged, the cache
// changed to enabled, the query sent, one host string still held.
StepRecord predicted_step()
{
    Expected expected;
    expected.command(query_command, true);
    expected.reply_line("1");
    return {{}, expected.take_messages(), expected.take_commands(), 1};
}

constexpr char contract[] = "the module keeps to the host's contract";
constexpr char log[] = "the log holds the messages the step must write, reply lines only as text";
constexpr char commands[] =
    "the step sends the commands it must: none from a read of a known cache or a refused write";
constexpr char strings[] = "the host strings handed out are exactly those not given back";

struct StepCase {
    const char *name;
    std::function<void(StepRecord &)> plant;
    const char *breach;
};

const StepCase step_cases[] = {
    {"as_predicted", [](StepRecord &) {}, nullptr},
    {"contract_breached", [](StepRecord &step) { step.breaches = {"a command to another endpoint"}; },
     contract},
    {"change_not_logged", [](StepRecord &step) { step.messages.pop_back(); }, log},
    {"cache_changed_to_disabled",
     [](StepRecord &step) { step.messages.back().body = "Cached loop prevention state changed to 1"; }, log},
    {"reply_logged_as_error", [](StepRecord &step) { step.messages.front().level = standin::Level::error; },
     log},
    {"reply_logged_by_another_function", [](StepRecord &step) { step.messages.front().function = "init"; },
     log},
    {"query_not_sent", [](StepRecord &step) { step.commands.clear(); }, commands},
    {"query_sent_twice", [](StepRecord &step) { step.commands.push_back(query_command); }, commands},
    {"set_sent_instead", [](StepRecord &step) { step.commands = {set_enabled_command}; }, commands},
    {"string_leaked", [](StepRecord &step) { ++step.live_strings; }, strings},
    {"string_released_twice", [](StepRecord &step) { --step.live_strings; }, strings},
};

void PrintTo(const StepCase &test, std::ostream *out)
{
    *out << test.name;
}

class StepOracle : public testing::TestWithParam<StepCase> {};

TEST_P(StepOracle, NamesThePlantedFault)
{
    const StepRecord predicted = predicted_step();
    StepRecord recorded = predicted;
    GetParam().plant(recorded);
    const char *breach = step_breach(recorded, predicted);
    if (GetParam().breach == nullptr)
        EXPECT_EQ(breach, nullptr) << breach;
    else
        EXPECT_STREQ(breach, GetParam().breach);
}

INSTANTIATE_TEST_SUITE_P(Cases, StepOracle, testing::ValuesIn(step_cases),
                         [](const auto &test) { return std::string(test.param.name); });

// The contract, whose breaches the step's record carries, fires on host
// calls that no module of this source makes.
struct ContractCase {
    const char *name;
    std::function<void()> host_calls;
};

const ContractCase contract_cases[] = {
    {"log_format_not_the_modules",
     [] { clogger__info(0, "src/pelnor-plugin/mesh_plugin", "init", 1, "no such format"); }},
    {"query_to_another_endpoint",
     [] {
         zicmd_docommand(message_if_get_zaripc(), "other", query_command, 0, nullptr, nullptr, 0, 0, nullptr);
     }},
};

void PrintTo(const ContractCase &test, std::ostream *out)
{
    *out << test.name;
}

class ContractOracle : public testing::TestWithParam<ContractCase> {};

TEST_P(ContractOracle, FiresOnTheBrokenRecord)
{
    standin::reset();
    standin::contract::Checker checker;
    EXPECT_TRUE(checker.breaches().empty());
    GetParam().host_calls();
    EXPECT_FALSE(checker.breaches().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ContractOracle, testing::ValuesIn(contract_cases),
                         [](const auto &test) { return std::string(test.param.name); });

}  // namespace
