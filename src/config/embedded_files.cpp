#include "config/embedded_files.h"

#include <brotli/decode.h>

namespace termwick {

EmbeddedFiles::EmbeddedFiles(std::span<const EmbeddedFile> files) {
    for (const auto& file : files) {
        by_path_.emplace(file.path, &file);
    }
}

std::optional<PageFile> EmbeddedFiles::read(std::string_view path) const {
    const auto found = by_path_.find(path);
    if (found == by_path_.end()) {
        return std::nullopt;
    }
    const EmbeddedFile& file = *found->second;
    std::string bytes(file.size, '\0');
    std::size_t decoded_size = bytes.size();
    if (BrotliDecoderDecompress(file.compressed.size(), file.compressed.data(), &decoded_size,
                                reinterpret_cast<std::uint8_t*>(bytes.data())) != BROTLI_DECODER_RESULT_SUCCESS ||
        decoded_size != file.size) {
        return std::nullopt;
    }
    return PageFile{file.mime_type, std::move(bytes)};
}

}  // namespace termwick
