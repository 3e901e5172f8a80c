// Picks the decoder for a stream, and loads the FFmpeg module the first time a stream that
// is not MPEG audio needs it. The module is looked for in $TEMBROLA_MODULE_DIR, next to the
// running program, and in <program>/../lib/tembrola or the installed library folder; a
// module is loaded only from a folder and file that nobody but root or the user can change.
// Once loaded it stays loaded.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "audio/decoder.h"
#include "audio/format_sniff.h"

#ifndef TEMBROLA_MODULE_INSTALL_SUBDIR
#define TEMBROLA_MODULE_INSTALL_SUBDIR "lib/tembrola"
#endif

namespace audio {

namespace {

constexpr const char* kModuleFile = "libtembrola-ffmpeg.so";

struct Module {
    TembrolaDecoderCreateFn create = nullptr;
    TembrolaDecoderDestroyFn destroy = nullptr;
};

std::string exeDir() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, size_t(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

Module loadModule() {
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("TEMBROLA_MODULE_DIR"); env && *env) dirs.emplace_back(env);
    if (const std::string exe = exeDir(); !exe.empty()) {
        dirs.push_back(exe);
        dirs.push_back(exe + "/../lib/tembrola");
        // The installed library folder may be lib/<multiarch> (Debian).
        if (std::string(TEMBROLA_MODULE_INSTALL_SUBDIR) != "lib/tembrola")
            dirs.push_back(exe + "/../" TEMBROLA_MODULE_INSTALL_SUBDIR);
    }
    const bool debug = std::getenv("TEMBROLA_DEBUG") != nullptr;
    for (const std::string& dir : dirs) {
        const std::string path = dir + "/" + kModuleFile;
        if (access(path.c_str(), R_OK) != 0) continue;
        // The file and the folder it really lies in (links resolved) must be safe from
        // other users: whoever can replace the module runs code in the player.
        char real[PATH_MAX];
        if (!realpath(path.c_str(), real)) continue;
        const std::string file = real;
        const std::string folder = file.substr(0, std::max<size_t>(file.rfind('/'), 1));
        if (!isTrustedModulePath(folder) || !isTrustedModulePath(file)) {
            if (debug) std::fprintf(stderr, "decoder module: %s is not safe, skipped\n", real);
            continue;
        }
        void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            if (debug) std::fprintf(stderr, "decoder module: %s\n", dlerror());
            continue;
        }
        Module m;
        m.create = reinterpret_cast<TembrolaDecoderCreateFn>(dlsym(h, TEMBROLA_DECODER_CREATE));
        m.destroy = reinterpret_cast<TembrolaDecoderDestroyFn>(dlsym(h, TEMBROLA_DECODER_DESTROY));
        if (m.create && m.destroy) {
            if (debug) std::fprintf(stderr, "decoder module: %s\n", path.c_str());
            return m;
        }
        dlclose(h);
    }
    if (debug) std::fprintf(stderr, "decoder module: %s not found\n", kModuleFile);
    return {};
}

const Module& module() {
    static std::once_flag once;
    static Module m;
    std::call_once(once, [] { m = loadModule(); });
    return m;
}

void deleteNothing(Decoder*) {}

}  // namespace

bool isTrustedModulePath(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    if (st.st_uid != 0 && st.st_uid != geteuid()) return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

DecoderPtr createDecoder(Container container) {
    if (container == Container::Mp3) return createMpg123Decoder();
    const Module& m = module();
    if (!m.create) return DecoderPtr(nullptr, &deleteNothing);
    return DecoderPtr(m.create(TEMBROLA_DECODER_ABI), m.destroy);
}

}  // namespace audio
