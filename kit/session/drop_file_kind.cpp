#include "kit/session/drop_file_kind.h"

#include <string>

#include "kit/session/chain_txt.h"
#include "kit/session/door32_sys.h"
#include "kit/session/door_sys.h"
#include "kit/session/dorinfo_def.h"
#include "kit/text/text_functions.h"

namespace kit::session {

namespace {

constexpr std::size_t kMostDoor32Lines = 20;
constexpr std::size_t kLeastChainLines = 31;
constexpr std::size_t kLeastDoorSysLines = 20;

std::string UpperBaseName(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos) {
        path.remove_prefix(slash + 1);
    }
    return UpperCase(Text(path)).str();
}

bool ContainsUpper(std::string_view text, std::string_view upper) {
    return UpperCase(Text(text)).view().find(upper) != std::string_view::npos;
}

}  // namespace

std::string_view KindName(DropFileKind kind) {
    switch (kind) {
        case DropFileKind::door32Sys:
            return "DOOR32.SYS";
        case DropFileKind::doorSys:
            return "DOOR.SYS";
        case DropFileKind::dorinfoDef:
            return "DORINFOn.DEF";
        case DropFileKind::chainTxt:
            return "CHAIN.TXT";
    }
    return "";
}

std::optional<DropFileKind> KindFromFileName(std::string_view path) {
    const std::string name = UpperBaseName(path);
    if (name == "DOOR32.SYS") {
        return DropFileKind::door32Sys;
    }
    if (name == "DOOR.SYS") {
        return DropFileKind::doorSys;
    }
    if (name == "CHAIN.TXT") {
        return DropFileKind::chainTxt;
    }
    if (name.starts_with("DORINFO") && name.ends_with(".DEF")) {
        return DropFileKind::dorinfoDef;
    }
    return std::nullopt;
}

std::optional<DropFileKind> KindFromContent(const DropFileLines& lines) {
    const std::string_view first = lines.Line(1).value_or("");
    if (!first.empty() && first.back() == ':' && ComPortNumber(first) &&
        lines.count() >= kLeastDoorSysLines) {
        return DropFileKind::doorSys;
    }
    if (ComPortNumber(lines.Line(4).value_or("")) &&
        ContainsUpper(lines.Line(5).value_or(""), "BAUD")) {
        return DropFileKind::dorinfoDef;
    }
    const std::optional<std::int32_t> number = WholeNumber(first);
    if (number && lines.count() >= kLeastChainLines) {
        return DropFileKind::chainTxt;
    }
    if (number && *number >= 0 && *number <= 2 && lines.count() <= kMostDoor32Lines &&
        WholeNumber(lines.Line(2).value_or(""))) {
        return DropFileKind::door32Sys;
    }
    return std::nullopt;
}

std::optional<std::int32_t> DorinfoNode(std::string_view path) {
    if (KindFromFileName(path) != DropFileKind::dorinfoDef) {
        return std::nullopt;
    }
    const std::string name = UpperBaseName(path);
    const std::string digits = name.substr(7, name.size() - 7 - 4);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return WholeNumber(digits);
}

ForeignDropFile ReadForeignDropFile(std::string_view path, std::string_view bytes) {
    const DropFileLines lines(bytes);
    ForeignDropFile file;
    file.kind = KindFromFileName(path);
    if (!file.kind) {
        file.kind = KindFromContent(lines);
    }
    if (!file.kind) {
        file.reading.problem = DropFileProblem{
            0,
            "is none of the drop files the door reads (DOOR32.SYS, DOOR.SYS, DORINFOn.DEF, "
            "CHAIN.TXT)"};
        return file;
    }
    switch (*file.kind) {
        case DropFileKind::door32Sys:
            file.reading = ReadDoor32Sys(lines);
            break;
        case DropFileKind::doorSys:
            file.reading = ReadDoorSys(lines);
            break;
        case DropFileKind::dorinfoDef:
            file.reading = ReadDorinfoDef(lines);
            if (!file.reading.caller.nodeNumber) {
                file.reading.caller.nodeNumber = DorinfoNode(path);
            }
            break;
        case DropFileKind::chainTxt:
            file.reading = ReadChainTxt(lines);
            break;
    }
    return file;
}

}  // namespace kit::session
