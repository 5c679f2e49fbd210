#pragma once

// The namespaces of the rowset format.
namespace kwr::rowset {

inline constexpr const char* kNsS = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
inline constexpr const char* kNsDt = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
inline constexpr const char* kNsRs = "urn:schemas-microsoft-com:rowset";
inline constexpr const char* kNsZ = "#RowsetSchema";

}  // namespace kwr::rowset
