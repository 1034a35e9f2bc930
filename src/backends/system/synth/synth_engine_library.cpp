// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/system/synth/synth_engine_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <system_error>

namespace zelbrin::midi {

namespace {

// The entry point of library, loading it on first use; null when it does not load.
CreateSynthEngine entryPoint(const std::filesystem::path& library) {
    static std::mutex mutex;
    static std::map<std::filesystem::path, CreateSynthEngine> loaded;
    // Held through the loading as well, so of two threads asking for the same library at once, the
    // second waits and then finds the first one's entry.
    std::lock_guard lock(mutex);
    if (const auto found = loaded.find(library); found != loaded.end()) return found->second;
    CreateSynthEngine create = nullptr;
    // Its own symbols (FluidSynth's, GLib's) stay its own: RTLD_LOCAL.
    if (void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        create = reinterpret_cast<CreateSynthEngine>(::dlsym(handle, CreateSynthEngineSymbol));
    }
    // A failure is stored too, as null: a library that did not load, or lacks the symbol, is not
    // tried again under this path for the rest of the process.
    loaded.emplace(library, create);
    return create;
}

}  // namespace

std::vector<std::filesystem::path> synthEngineLibraryPlaces() {
    std::vector<std::filesystem::path> places;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // Built from the program's own location, so the working directory plays no part. If the link
    // cannot be read, only the build tree's place remains.
    if (!error) places.push_back((program.parent_path() / ZELBRIN_SYNTH_ENGINE_INSTALLED).lexically_normal());
    places.emplace_back(ZELBRIN_SYNTH_ENGINE_BUILT);
    return places;
}

bool synthEngineLibraryPresent(const std::filesystem::path& library) {
    const std::vector<std::filesystem::path> places =
        library.empty() ? synthEngineLibraryPlaces() : std::vector<std::filesystem::path>{library};
    return std::any_of(places.begin(), places.end(), [](const std::filesystem::path& place) {
        std::error_code error;
        // The error_code overload does not throw on a file system error; a place that cannot be
        // examined counts as absent.
        return std::filesystem::exists(place, error);
    });
}

std::unique_ptr<SynthEngine> makeSynthEngine(const SynthEngineSettings& settings,
                                             const std::filesystem::path& library) {
    const std::vector<std::filesystem::path> places =
        library.empty() ? synthEngineLibraryPlaces() : std::vector<std::filesystem::path>{library};
    for (const std::filesystem::path& place : places) {
        std::error_code error;
        if (!std::filesystem::exists(place, error)) continue;
        // A place without a usable entry point is passed over for the next one. The first entry
        // point found decides: if it returns null, so does this function, and no later place is
        // tried.
        if (const CreateSynthEngine create = entryPoint(place))
            return std::unique_ptr<SynthEngine>(create(settings));
    }
    return nullptr;
}

}  // namespace zelbrin::midi
