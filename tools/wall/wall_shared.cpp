#include "tools/wall/wall_shared.h"

#include <chrono>
#include <ostream>

#include "platform/dos/cp437.h"
#include "wall/net_settings.h"
#include "wall/shared_wall.h"
#include "wall/wall_sources.h"
#include "wall/wall_store.h"

namespace wall_tool {

namespace {

std::string HtmlEscaped(const std::string& cp437) {
    std::string out;
    for (const char c : platform::dos::Cp437ToUtf8(cp437, false)) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

}  // namespace

int ImportSharedLines(const wall::WallSettings& settings, const std::string& directory,
                      std::ostream& out, std::ostream& err, std::string_view program) {
    const std::string name = directory + std::string(wall::kNetSettingsFile);
    const wall::NetSettingsReading reading = wall::ReadNetSettings(name);
    if (reading.problem) {
        err << program << ": " << *reading.problem << "\n";
        return 1;
    }
    if (!reading.settings) {
        err << program << ": " << name << ": no such file; the wall is not shared\n";
        return 1;
    }
    std::string reason;
    const wall::ImportOutcome outcome =
        wall::ImportSharedLines(*reading.settings, settings, [&reason](const std::string& path) {
            return platform::dos::FileLock::TryFor(
                path,
                std::chrono::duration_cast<std::chrono::milliseconds>(wall::kImportLockPatience),
                reason);
        });
    if (outcome.locked) {
        err << program << ": " << settings.wallFileName.str() << ": " << reason << "\n";
        return 1;
    }
    out << outcome.added << (outcome.added == 1 ? " line" : " lines") << " added from "
        << reading.settings->area << (outcome.damaged ? " (some messages could not be read)" : "")
        << "\n";
    out.flush();
    return out ? 0 : 1;
}

std::vector<std::string> RowSources(const std::string& wallName,
                                    std::span<const wall::WallRecordBytes> records) {
    const wall::WallSources sources =
        wall::ReadWallSources(wall::SourcesPath(wall::WallPath(wallName)));
    std::vector<std::string> names;
    for (const wall::WallRecordBytes& record : records) {
        const auto found = sources.rowSources.find(wall::RowHash(record));
        names.push_back(found == sources.rowSources.end() ? std::string() : found->second);
    }
    return names;
}

std::string WithSource(std::string line, const std::string& source) {
    if (source.empty()) {
        return line;
    }
    const std::string note = "  [from " + platform::dos::Cp437ToUtf8(source, false) + "]";
    if (!line.empty() && line.back() == '\n') {
        line.insert(line.size() - 1, note);
    } else {
        line += note;
    }
    return line;
}

std::string WithSourceList(std::string page, const std::vector<std::string>& sources) {
    std::string list;
    for (std::size_t k = 0; k < sources.size(); ++k) {
        if (!sources[k].empty()) {
            list += "<li>row " + std::to_string(k + 1) + ": from " + HtmlEscaped(sources[k]) +
                    "</li>\n";
        }
    }
    if (list.empty()) {
        return page;
    }
    const std::string block = "<ul class=\"sources\">\n" + list + "</ul>\n";
    const std::size_t end = page.rfind("</body>");
    page.insert(end == std::string::npos ? page.size() : end, block);
    return page;
}

}  // namespace wall_tool
