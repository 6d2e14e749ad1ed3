/*
 * Decodes JPEG bytes into BGR Surfaces and encodes Surfaces back, through libjpeg with an error
 * exit that jumps back instead of ending the program. Each public entry sets up the library struct
 * and an ErrorManager, calls a helper that holds the setjmp and every library call, then destroys
 * or resets the library state whatever the helper returned. DecodeJpeg and EncodeJpeg make a fresh
 * struct per call; JpegDecoder creates one decompressor in its constructor and after each Decode
 * returns it to idle with jpeg_abort_decompress, so the next picture starts clean. Picture size is
 * checked against kMaxPackedImageBytes before the target surface is sized.
 */
#include "core/resources/jpeg_io.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>
#include <string>

#include "core/resources/packed_picture.h"

namespace tavrin {
namespace {

// libjpeg calls error_exit on any fatal error and expects it not to return: it jumps back to
// the setjmp in the caller, which frees everything and reports the message.
struct ErrorManager {
    // Must stay the first member: libjpeg holds a pointer to it, and JumpOnError casts that
    // pointer back to the whole ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    // Lives in the caller, not the helper, so the failure pointer set from it stays valid after
    // the helper returns.
    char message[JMSG_LENGTH_MAX];
};

// The message is formatted before the jump, while the library state it reads from is still intact.
void JumpOnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings (corrupt data the library recovers from) are not the player's business.
void IgnoreMessage(j_common_ptr, int) {}

// The decode proper, kept free of objects with destructors so that the longjmp skips nothing.
bool DecodeInto(jpeg_decompress_struct* info, ErrorManager* errors, ByteSpan data, Surface* target,
                const char** failure) {
    // setjmp returns 0 when first called and 1 when JumpOnError jumps back; it must sit in a
    // function still on the stack when the library fails, which is why each helper holds its own.
    if (setjmp(errors->jump)) {
        *failure = errors->message;
        return false;
    }
    // Creation is inside the guarded region so a failure there also lands at the setjmp; the
    // caller destroys the struct on both paths.
    jpeg_create_decompress(info);
    jpeg_mem_src(info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(info, TRUE);
    // Checked before the library allocates its buffers for the picture.
    if (uint64_t{info->image_width} * info->image_height * 3 > kMaxPackedImageBytes) {
        *failure = "JPEG picture too large";
        return false;
    }
    // BGR output, a libjpeg-turbo extension, so each scanline is already in the surface's byte
    // order.
    info->out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(info);
    const uint64_t bytes = uint64_t{info->output_width} * info->output_height * 3;
    // Checked again on the output values, which the library settles only in jpeg_start_decompress;
    // three components means each scanline is width times 3 bytes.
    if (info->output_components != 3 || bytes > kMaxPackedImageBytes) {
        *failure = "JPEG picture too large or not in colour";
        return false;
    }
    target->Resize(static_cast<int>(info->output_width), static_cast<int>(info->output_height));
    // Each call writes one scanline straight into the surface row and advances output_scanline.
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = target->Row(static_cast<int>(info->output_scanline));
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    return true;
}

// The same decode on a decompressor created once; the caller resets it afterwards.
bool DecodeAgain(jpeg_decompress_struct* info, ErrorManager* errors, ByteSpan data, Surface* target,
                 const char** failure) {
    // No jpeg_create_decompress here: the decompressor made by CreateDecompressor is reused, left
    // idle by the caller's reset after the previous picture.
    if (setjmp(errors->jump)) {
        *failure = errors->message;
        return false;
    }
    jpeg_mem_src(info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(info, TRUE);
    if (uint64_t{info->image_width} * info->image_height * 3 > kMaxPackedImageBytes) {
        *failure = "JPEG picture too large";
        return false;
    }
    info->out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(info);
    if (info->output_components != 3) {
        *failure = "JPEG picture not in colour";
        return false;
    }
    target->Resize(static_cast<int>(info->output_width), static_cast<int>(info->output_height));
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = target->Row(static_cast<int>(info->output_scanline));
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    return true;
}

// Has its own setjmp because creation can fail too; false leaves created unset, so Decode refuses
// and the destructor destroys nothing.
bool CreateDecompressor(jpeg_decompress_struct* info, ErrorManager* errors) {
    if (setjmp(errors->jump)) return false;
    jpeg_create_decompress(info);
    return true;
}

bool EncodeInto(jpeg_compress_struct* info, ErrorManager* errors, const Surface& picture,
                int quality, unsigned char** buffer, unsigned long* size, const char** failure) {
    if (setjmp(errors->jump)) {
        *failure = errors->message;
        return false;
    }
    jpeg_create_compress(info);
    // jpeg_mem_dest allocates the output buffer and grows it as needed; EncodeJpeg frees it with
    // free after copying.
    jpeg_mem_dest(info, buffer, size);
    info->image_width = static_cast<JDIMENSION>(picture.Width());
    info->image_height = static_cast<JDIMENSION>(picture.Height());
    info->input_components = 3;
    info->in_color_space = JCS_EXT_BGR;
    // jpeg_set_defaults reads in_color_space, so the colour space must be set first.
    jpeg_set_defaults(info);
    // TRUE forces baseline quantization tables, keeping the output baseline JPEG.
    jpeg_set_quality(info, quality, TRUE);
    jpeg_start_compress(info, TRUE);
    while (info->next_scanline < info->image_height) {
        // JSAMPROW is not const, but writing scanlines only reads the row.
        JSAMPROW row = const_cast<uint8_t*>(picture.Row(static_cast<int>(info->next_scanline)));
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

}  // namespace

Result<Surface> DecodeJpeg(ByteSpan data) {
    // An empty entry is refused before any library call, with its own message.
    if (data.empty()) return Error{"empty JPEG entry"};
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    // Handlers are installed before the first library call so that no error reaches the default
    // exit.
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JumpOnError;
    errors.base.emit_message = IgnoreMessage;
    Surface picture;
    const char* failure = nullptr;
    const bool ok = DecodeInto(&info, &errors, data, &picture, &failure);
    // Released on both paths, including after a jump out of the middle of a decode.
    jpeg_destroy_decompress(&info);
    if (!ok) return Error{std::string("JPEG: ") + failure};
    return picture;
}

struct JpegDecoder::State {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    bool created = false;
};

JpegDecoder::JpegDecoder() : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.info.err = jpeg_std_error(&s.errors.base);
    s.errors.base.error_exit = JumpOnError;
    s.errors.base.emit_message = IgnoreMessage;
    s.created = CreateDecompressor(&s.info, &s.errors);
}

JpegDecoder::~JpegDecoder() {
    // Only when construction managed to create the decompressor.
    if (state_->created) jpeg_destroy_decompress(&state_->info);
}

// On failure target keeps whatever rows were decoded before the error, and LastError holds the
// reason.
bool JpegDecoder::Decode(ByteSpan data, Surface& target) {
    State& s = *state_;
    if (!s.created) {
        error_ = "JPEG: no decoder";
        return false;
    }
    if (data.empty()) {
        error_ = "empty JPEG entry";
        return false;
    }
    const char* failure = nullptr;
    const bool ok = DecodeAgain(&s.info, &s.errors, data, &target, &failure);
    // Back to the idle state (a no-op after a finished decode), keeping the allocated state.
    jpeg_abort_decompress(&s.info);
    if (!ok) error_ = std::string("JPEG: ") + failure;
    return ok;
}

Result<Bytes> EncodeJpeg(const Surface& picture, int quality) {
    if (picture.Empty()) return Error{"empty picture"};
    jpeg_compress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JumpOnError;
    errors.base.emit_message = IgnoreMessage;
    // Null and zero ask jpeg_mem_dest to allocate its own buffer; the bytes are copied into the
    // result before it is freed.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const char* failure = nullptr;
    const bool ok = EncodeInto(&info, &errors, picture, quality, &buffer, &size, &failure);
    jpeg_destroy_compress(&info);
    Result<Bytes> result = ok ? Result<Bytes>(Bytes(buffer, buffer + size))
                              : Result<Bytes>(Error{std::string("JPEG: ") + failure});
    std::free(buffer);
    return result;
}

}  // namespace tavrin
