#include "tools/boardfile/command.h"

#include <istream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>

#include "platform/dos/byte_file.h"
#include "platform/dos/dos_file.h"
#include "platform/dos/file_replace.h"
#include "tools/boardfile/record_kind.h"
#include "version/program_version.h"

namespace boardfile {
namespace {

constexpr std::size_t kTextFormLimit = 16 * 1024 * 1024;

constexpr std::string_view kUsageDetails =
    "\n"
    "Writes the board's record files from a readable text form and shows them in it.\n"
    "write builds a record file from its text form (\"-\" reads standard input):\n"
    "one \"field = value\" line per field; blank lines and lines starting with #\n"
    "are ignored; fields not given are zero. Numbers are decimal, texts bare or in\n"
    "double quotes, in UTF-8 (stored as code page 437). Nothing is written when\n"
    "any line is wrong. A string table (strings) is \"number = text\" lines for\n"
    "its entries 1 to 200.\n"
    "show prints a record file in the text form; without a kind it is taken from\n"
    "the file name: CONFIG.* config, DESDOOR.* or SXDOOR.* drop, NODE.* node,\n"
    "STRS<language>.* strings.\n"
    "\n"
    "exit codes: 0 done, 1 a wrong text form, a file that cannot be read or is\n"
    "too short, or a write that failed; 2 wrong arguments.\n";

std::string UsageText(std::string_view program) {
    const std::string name(program);
    return "usage: " + name + " write <config|drop|node|strings> <text-form-file> <output-file>\n" +
           "       " + name + " show  [<config|drop|node|strings>] <record-file>\n" + "       " +
           name + " --help | --version\n" + std::string(kUsageDetails);
}

int Usage(std::string_view program, std::ostream& err, std::string_view problem) {
    err << program << ": " << problem << "\n" << UsageText(program);
    return kExitUsage;
}

std::optional<std::string> ReadTextForm(std::string_view program, std::string_view source,
                                        std::istream& in, std::ostream& err) {
    std::string text;
    std::string error;
    if (source == "-") {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) {
            err << program << ": cannot read standard input\n";
            return std::nullopt;
        }
    } else if (std::optional<std::string> read =
                   platform::dos::ReadFileUpTo(std::string(source), kTextFormLimit + 1, error)) {
        text = std::move(*read);
    } else {
        err << program << ": cannot read " << source << ": " << error << "\n";
        return std::nullopt;
    }
    if (text.size() > kTextFormLimit) {
        err << program << ": " << source << " is too large for a text form\n";
        return std::nullopt;
    }
    return text;
}

int Write(std::string_view program, RecordKind kind, std::string_view source,
          std::string_view target, std::istream& in, std::ostream& err) {
    const std::optional<std::string> text = ReadTextForm(program, source, in, err);
    if (!text) {
        return kExitFailed;
    }
    const BuiltRecord built = BuildRecord(kind, *text);
    if (!built.errors.empty()) {
        const std::string_view name = source == "-" ? "<stdin>" : source;
        for (const kit::session::field_text::FieldTextError& error : built.errors) {
            err << kit::session::field_text::FormatError(name, error) << "\n";
        }
        err << program << ": nothing written to " << target << "\n";
        return kExitFailed;
    }
    if (const std::optional<platform::dos::ReplaceFailure> failure =
            platform::dos::TryReplaceFile(std::string(target), built.bytes)) {
        err << program << ": cannot write " << target << ": " << failure->reason << "\n";
        return kExitFailed;
    }
    return kExitOk;
}

int Show(std::string_view program, RecordKind kind, std::string_view file, std::ostream& out,
         std::ostream& err) {
    // Board files are named in any letter case; a name not found as given is
    // looked up the way the door looks it up.
    const std::string path = platform::dos::ResolveDosPath(file);
    const std::size_t size = RecordSize(kind);
    std::string error;
    const std::optional<std::string> bytes = platform::dos::ReadFileUpTo(path, size + 1, error);
    if (!bytes) {
        err << program << ": cannot read " << file << ": " << error << "\n";
        return kExitFailed;
    }
    const std::span<const std::uint8_t> record(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                               bytes->size());
    const std::optional<std::string> text = ShowRecord(kind, record);
    if (!text) {
        err << program << ": " << file << " holds " << bytes->size() << " bytes, fewer than a "
            << KindDescription(kind) << " (" << size << " bytes)\n";
        return kExitFailed;
    }
    out << *text;
    out.flush();
    if (!out) {
        err << program << ": cannot write the text form\n";
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace

int RunCommand(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
               std::ostream& err, std::string_view program) {
    if (args.empty()) {
        return Usage(program, err, "no command given");
    }
    const std::string_view command = args[0];
    const std::span<const std::string_view> rest = args.subspan(1);
    if (command == "-h" || command == "--help" || command == "help") {
        out << UsageText(program);
        return kExitOk;
    }
    if (command == "--version") {
        out << program << " " << kProgramVersion << "\n";
        return kExitOk;
    }
    if (command == "write") {
        if (rest.size() != 3) {
            return Usage(program, err, "write takes a kind, a text form file and an output file");
        }
        const std::optional<RecordKind> kind = KindFromWord(rest[0]);
        if (!kind) {
            return Usage(program, err, "unknown record kind \"" + std::string(rest[0]) + "\"");
        }
        return Write(program, *kind, rest[1], rest[2], in, err);
    }
    if (command == "show") {
        if (rest.empty() || rest.size() > 2) {
            return Usage(program, err, "show takes an optional kind and a record file");
        }
        const std::string_view file = rest.back();
        std::optional<RecordKind> kind;
        if (rest.size() == 2) {
            kind = KindFromWord(rest[0]);
            if (!kind) {
                return Usage(program, err, "unknown record kind \"" + std::string(rest[0]) + "\"");
            }
        } else {
            kind = KindFromFileName(file);
            if (!kind) {
                return Usage(program, err,
                             "cannot tell the record kind from the name \"" + std::string(file) +
                                 "\"; give config, drop, node or strings");
            }
        }
        return Show(program, *kind, file, out, err);
    }
    return Usage(program, err, "unknown command \"" + std::string(command) + "\"");
}

}  // namespace boardfile
