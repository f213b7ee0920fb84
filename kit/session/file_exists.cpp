#include "kit/session/file_exists.h"

#include "platform/dos/dos_file.h"

bool FileExists(const Text& name) {
    return platform::FileExists(name.view());
}
