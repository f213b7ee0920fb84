#include "kit/input/language_file.h"

#include "kit/session/session_data.h"

Text LanguageFile(std::string_view name) {
    const std::size_t language =
        dropRecord.language < BoardConfig::textDirCount ? dropRecord.language : 1;
    Text file(boardConfig.textDirs[language]);
    file.Append('\\');
    file.Append(name);
    return file;
}
