#pragma once

// The result codes of the contact manager.
namespace lvrx {

inline constexpr int kErrSearchRefused = 3;  // The directory search service refused the query.
inline constexpr int kErrCloudCopyFailed = 10006;
inline constexpr int kErrChangeFailed = 10013;  // Of an own card or a private setting.
inline constexpr int kErrNoLocalContact = 10016;
inline constexpr int kErrNoValue = 10019;  // No such address, or no such private setting.
inline constexpr int kErrNoSuchContact = 10020;
inline constexpr int kErrLastCard = 10026;

}  // namespace lvrx
