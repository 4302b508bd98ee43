// SPDX-License-Identifier: GPL-2.0-or-later
#include "host_common/png_writer.h"

#include <png.h>

#include <cstring>

#ifdef _WIN32
#include <cerrno>
#include <cstdio>

#include "host_common/windows_text.h"
#endif

std::string WriteIndexedPng(const std::string& path, int width, int height, const uint8_t* indices,
                            const PngColour* palette, int paletteSize) {
    if (width <= 0 || height <= 0 || paletteSize < 1 || paletteSize > 256) return "invalid picture size";
    for (int i = 0; i < width * height; ++i) {
        if (indices[i] >= paletteSize) return "colour index beyond the palette";
    }
    // libpng's simplified interface reports errors by its return value, so
    // no long jump crosses this code; it picks the smallest bit depth that
    // holds the colour map's entries.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(paletteSize);
    static_assert(sizeof(PngColour) == 3, "the colour map is packed RGB");
#ifdef _WIN32
    // libpng would open the name with the narrow fopen, in the system's code
    // page: the wide open takes the UTF-8 name as it is.
    std::wstring name;
    if (!Wide(path, name)) return "the name is no UTF-8";
    FILE* file = _wfopen(name.c_str(), L"wb");
    if (file == nullptr) return std::strerror(errno);
    const bool written = png_image_write_to_stdio(&image, file, 0, indices, width, palette) != 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::string message = written ? std::string("cannot write the file") : std::string(image.message);
        png_image_free(&image);
        _wremove(name.c_str());
        return message.empty() ? "libpng failed" : message;
    }
    return "";
#else
    if (png_image_write_to_file(&image, path.c_str(), 0, indices, width, palette) == 0) {
        std::string message = image.message;
        png_image_free(&image);
        return message.empty() ? "libpng failed" : message;
    }
    return "";
#endif
}
