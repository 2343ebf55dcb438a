#pragma once

#include <cstdint>

namespace zip {

// The compression methods this archive layer reads and writes.
enum class Method : uint16_t { Stored = 0, Deflate = 8, Zstandard = 93 };

inline constexpr int kDeflateLevel = 6;
inline constexpr int kZstandardLevel = 3;

// Record signatures and the fixed values every written entry carries.
inline constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
inline constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
inline constexpr uint32_t kEndSignature = 0x06054b50;
inline constexpr uint32_t kZip64EndSignature = 0x06064b50;
inline constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
inline constexpr uint32_t kDataDescriptorSignature = 0x08074b50;
inline constexpr uint16_t kZip64ExtraTag = 0x0001;

inline constexpr uint16_t kDosTime = 0;                      // 00:00:00
inline constexpr uint16_t kDosDate = 0x0021;                 // 1980-01-01
inline constexpr uint32_t kExternalAttributes = 0x81A40000;  // regular file, mode 0644
inline constexpr uint16_t kVersionMadeBy = 0x033F;           // Unix, 6.3

inline constexpr uint16_t kFlagEncrypted = 0x0001;
inline constexpr uint16_t kFlagDataDescriptor = 0x0008;
inline constexpr uint16_t kFlagStrongEncryption = 0x0040;
inline constexpr uint16_t kFlagUtf8 = 0x0800;
inline constexpr uint16_t kFlagMaskedHeaders = 0x2000;

// The largest value a 32-bit size or offset field holds before it must move to the ZIP64 field;
// 0xFFFFFFFF itself says "see the ZIP64 field".
inline constexpr uint64_t kMax32 = 0xFFFFFFFE;
inline constexpr uint64_t kMax16 = 0xFFFE;

}  // namespace zip
