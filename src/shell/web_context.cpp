#include "shell/web_context.h"

#include "config/identity.h"
#include "platform/data_folder.h"
#include "shell/app_scheme.h"

#include <unistd.h>

#include <algorithm>

namespace termwick {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;
// Streaming terminals leave the engine garbage (the output's text, promoted while the collector
// runs beside the page) that only a full collection frees. The engine's defaults (a limit of the
// machine's memory up to 3 GiB, measured every 30 s) let it pile up; here the limit is a quarter
// of the machine within bounds. Releasing memory under the strict policy every second or two cost
// busy terminals 40 % of their speed, so the thresholds sit above what a page of busy terminals
// holds and catch runaway growth; at the floor, the strict one stays above a page of terminals at
// rest, on a small machine too.
constexpr uint64_t kMachineShare = 4;
constexpr uint64_t kLimitFloorMiB = 1024;
constexpr uint64_t kLimitCapMiB = 2048;
// Fractions of the limit: past the first the engine releases what it can spare, past the second
// what it holds as well, collecting its garbage and giving freed memory back to the system. No
// kill threshold: the page is the user's work.
constexpr double kConservativeThreshold = 0.6;
constexpr double kStrictThreshold = 0.75;
// Each measurement walks the web process's whole memory map on its main thread: for a page of
// busy terminals about 0.2 s in which it paints nothing and takes no key. Once every second or
// two that held back one echo in ten; a busy page grows by up to ~150 MB a second.
constexpr double kPollIntervalSeconds = 10;

uint64_t machine_memory_bytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && page_size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size) : 0;
}

WebKitMemoryPressureSettings* memory_pressure_settings() {
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(settings, web_process_memory_limit_mib(machine_memory_bytes()));
    // The conservative threshold must stay below the strict one at each step, the default strict one too.
    webkit_memory_pressure_settings_set_strict_threshold(settings, kStrictThreshold);
    webkit_memory_pressure_settings_set_conservative_threshold(settings, kConservativeThreshold);
    webkit_memory_pressure_settings_set_poll_interval(settings, kPollIntervalSeconds);
    return settings;
}

}  // namespace

unsigned web_process_memory_limit_mib(uint64_t machine_bytes) {
    if (machine_bytes == 0) {
        return kLimitCapMiB;  // unknown: the most the limit ever is
    }
    return static_cast<unsigned>(std::clamp(machine_bytes / kMachineShare / kMiB, kLimitFloorMiB, kLimitCapMiB));
}

Result<WebKitWebContext*> make_web_context(const EmbeddedFiles& files) {
    const auto data_folder = app_data_folder();
    if (!data_folder) {
        return Failure{"no per-user data folder: the home folder is unknown"};
    }
    const std::string cache_folder = std::string(g_get_user_cache_dir()) + "/" + std::string(kAppIdentifier);
    // The engine would make missing folders with the process's umask; saved servers live there.
    for (const std::string& folder : {*data_folder, cache_folder}) {
        if (Status made = make_private_folder(folder); !made.ok()) {
            return Failure{made.error()};
        }
    }
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_folder->c_str(), "base-cache-directory", cache_folder.c_str(), nullptr);
    WebKitMemoryPressureSettings* memory = memory_pressure_settings();
    auto* context = WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, "memory-pressure-settings", memory, nullptr));
    webkit_memory_pressure_settings_free(memory);
    g_object_unref(data);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_app_scheme(context, files);
    return context;
}

}  // namespace termwick
