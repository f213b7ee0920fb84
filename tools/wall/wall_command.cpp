#include "tools/wall/wall_command.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/file_replace.h"
#include "tools/wall/wall_damage.h"
#include "tools/wall/wall_html.h"
#include "tools/wall/wall_picture.h"
#include "tools/wall/wall_shared.h"
#include "tools/wall/wall_text.h"
#include "version/program_version.h"
#include "wall/wall_settings.h"
#include "wall/wall_store.h"

namespace wall_tool {
namespace {

constexpr std::string_view kUsageDetails =
    "\n"
    "Looks after the wall of the skriblet door.\n"
    "  list               the rows, numbered as the door shows them (first = oldest),\n"
    "                     in their colours on a colour terminal\n"
    "  remove N...        takes those rows out, under the wall's lock, as a door's\n"
    "                     store does; --dry-run shows what would go\n"
    "  export text        the rows as UTF-8 text\n"
    "  export html        the wall as callers see it, as a self-contained web page\n"
    "  import             adds the oneliners that came in through the area SKRIBLET.NET\n"
    "                     names, as the door does before it shows the wall\n"
    "\n"
    "The wall is FILE, or else the wall file that SKRIBLET.INI in the current\n"
    "directory (the door's directory) names, SKRIBLET.DAT when there is none;\n"
    "its colours come from the SKRIBLET.INI beside the wall.\n"
    "\n"
    "exit codes: 0 done; 1 no wall file, a row that is not on the wall, or the\n"
    "wall locked for longer than 5 seconds; 2 wrong arguments; the\n"
    "door's run-time error numbers when a file cannot be read or written.\n";

// The usage lines alone, as an argument error shows them.
std::string UsageLines(std::string_view program) {
    const std::string name(program);
    return "usage: " + name + " [--wall FILE] list\n" +  //
           "       " + name + " [--wall FILE] remove N... [--dry-run]\n" + "       " + name +
           " [--wall FILE] export text|html\n" +           //
           "       " + name + " [--wall FILE] import\n" +  //
           "       " + name + " --help | --version\n";
}

std::string UsageText(std::string_view program) {
    return UsageLines(program) + std::string(kUsageDetails);
}

class WallCommand {
  public:
    WallCommand(const WallOutput& output, std::string_view program)
        : out_(output.out), err_(output.err), colours_(output.colours), program_(program) {}

    int Run(std::span<const std::string_view> args) {
        if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
            out_ << UsageText(program_);
            return kExitOk;
        }
        if (args.size() == 1 && args[0] == "--version") {
            out_ << program_ << " " << kProgramVersion << "\n";
            return kExitOk;
        }
        std::optional<std::string> wallFile;
        if (!args.empty() && args[0] == "--wall") {
            if (args.size() < 2) {
                return Usage("--wall needs a file");
            }
            wallFile = std::string(args[1]);
            args = args.subspan(2);
        }
        if (args.empty()) {
            return Usage("no command given");
        }
        const std::string_view command = args[0];
        const std::span<const std::string_view> rest = args.subspan(1);
        if (command != "list" && command != "remove" && command != "export" &&
            command != "import") {
            return Usage("unknown command \"" + std::string(command) + "\"");
        }
        if ((command == "list" || command == "import") && !rest.empty()) {
            return Usage(std::string(command) + " takes no arguments");
        }
        if (command == "export" && (rest.size() != 1 || (rest[0] != "text" && rest[0] != "html"))) {
            return Usage("export takes text or html");
        }
        std::vector<std::size_t> rows;
        bool dryRun = false;
        if (command == "remove") {
            for (const std::string_view word : rest) {
                if (word == "--dry-run") {
                    dryRun = true;
                } else if (const std::optional<std::size_t> row = RowNumber(word)) {
                    rows.push_back(*row);
                } else {
                    return Usage("\"" + std::string(word) + "\" is no row number");
                }
            }
            if (rows.empty()) {
                return Usage("remove takes the numbers of the rows to take out");
            }
        }

        ChooseWall(wallFile);
        if (command == "remove") {
            return Remove(rows, dryRun);
        }
        if (command == "import") {
            return ImportSharedLines(settings_, directory_, out_, err_, program_);
        }
        const std::optional<std::vector<wall::WallRecordBytes>> records = Load();
        if (!records) {
            return kExitFailed;
        }
        const std::vector<std::string> sources = RowSources(wallName_, *records);
        if (command == "list") {
            const std::vector<PictureLine> lines = RowLines(settings_, *records);
            for (std::size_t k = 0; k < lines.size(); ++k) {
                out_ << WithSource(NumberedLine(k + 1, lines[k]), sources[k]);
            }
        } else if (rest[0] == "text") {
            const std::vector<PictureLine> lines = RowLines(settings_, *records);
            for (std::size_t k = 0; k < lines.size(); ++k) {
                out_ << WithSource(PlainLine(lines[k]) + "\n", sources[k]);
            }
        } else {
            out_ << WithSourceList(WallPage(ScreenLines(settings_, *records)), sources);
        }
        return Flushed();
    }

  private:
    int Usage(const std::string& problem) {
        err_ << program_ << ": " << problem << "\n" << UsageLines(program_);
        return kExitUsage;
    }

    int Fail(const std::string& problem) {
        err_ << program_ << ": " << wallName_ << ": " << problem << "\n";
        return kExitFailed;
    }

    int Flushed() {
        out_.flush();
        if (!out_) {
            err_ << program_ << ": cannot write the output\n";
            return kExitFailed;
        }
        return kExitOk;
    }

    static std::optional<std::size_t> RowNumber(std::string_view word) {
        std::size_t number = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
        if (word.empty() || error != std::errc() || end != word.data() + word.size()) {
            return std::nullopt;
        }
        return number;
    }

    // The wall and its colours, from the door's settings as the door reads them.
    void ChooseWall(const std::optional<std::string>& wallFile) {
        if (!wallFile) {
            settings_ = wall::ReadWallSettings();
            wallName_ = settings_.wallFileName.str();
            return;
        }
        const std::size_t slash = wallFile->find_last_of('/');
        const std::string directory =
            slash == std::string::npos ? std::string() : wallFile->substr(0, slash + 1);
        settings_ = wall::ReadWallSettings(directory + std::string(wall::kWallSettingsFile));
        settings_.wallFileName = kit::Text(*wallFile);
        wallName_ = *wallFile;
        directory_ = directory;
    }

    // The wall's records as the door reads them, what it leaves out said on
    // err; nothing when there is no wall file.
    std::optional<std::vector<wall::WallRecordBytes>> Load() {
        const std::optional<std::vector<std::uint8_t>> bytes =
            platform::dos::ReadWholeFile(wall::WallPath(wallName_));
        if (!bytes) {
            Fail("no such wall file");
            return std::nullopt;
        }
        for (const std::string& leftOut : WallDamage(*bytes)) {
            err_ << program_ << ": " << wallName_ << ": " << leftOut << "\n";
        }
        return wall::WholeRecords(*bytes);
    }

    // "NN " and the row, in its colours on a colour terminal.
    std::string NumberedLine(std::size_t number, const PictureLine& line) const {
        std::string shown = std::to_string(number);
        shown.insert(0, shown.size() < 2 ? 2 - shown.size() : 0, ' ');
        return shown + " " + (colours_ ? ColouredLine(line) : PlainLine(line)) + "\n";
    }

    int Remove(const std::vector<std::size_t>& rows, bool dryRun) {
        const std::string path = wall::WallPath(wallName_);
        std::string reason;
        const std::optional<platform::dos::FileLock> lock =
            platform::dos::FileLock::TryFor(path, kLockPatience, reason);
        if (!lock) {
            return Fail(reason);
        }
        const std::optional<std::vector<wall::WallRecordBytes>> records = Load();
        if (!records) {
            return kExitFailed;
        }
        const std::set<std::size_t> chosen(rows.begin(), rows.end());
        for (const std::size_t row : chosen) {
            if (row < 1 || row > records->size()) {
                return Fail("there is no row " + std::to_string(row) + " (the wall has " +
                            std::to_string(records->size()) + ")");
            }
        }
        const std::vector<PictureLine> lines = RowLines(settings_, *records);
        std::vector<wall::WallRecordBytes> kept;
        std::string shown;
        for (std::size_t k = 0; k < records->size(); ++k) {
            if (chosen.contains(k + 1)) {
                shown += (dryRun ? "would remove " : "removed ") + NumberedLine(k + 1, lines[k]);
            } else {
                kept.push_back((*records)[k]);
            }
        }
        // Only a wall really replaced is reported as "removed": a store that fails ends here.
        if (!dryRun) {
            wall::ReplaceWallLocked(path, wallName_, kept);
        }
        out_ << shown;
        return Flushed();
    }

    std::ostream& out_;
    std::ostream& err_;
    bool colours_;
    std::string_view program_;
    std::string wallName_;
    // Where SKRIBLET.NET is looked for: beside the wall named by --wall, else here.
    std::string directory_;
    // The door's settings: the wall's file name and the colours rows are drawn in.
    wall::WallSettings settings_;
};

}  // namespace

int RunWallCommand(std::span<const std::string_view> args, const WallOutput& output,
                   std::string_view program) {
    return WallCommand(output, program).Run(args);
}

}  // namespace wall_tool
