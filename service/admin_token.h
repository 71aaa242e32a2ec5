#pragma once

#include <string>
#include <string_view>

namespace qova::service {

// The administrator's credential: a random 256-bit token, written as 64 hexadecimal
// digits into a file of its owner's alone. Made when the file does not exist (never over
// a file or a link that does), read as it is afterwards. Throws `DbError` with a message
// naming the file when it cannot be made or read, or when others could read it.
std::string loadOrMakeAdminToken(const std::string& file);

// The file beside the database: "FILE.admin-token".
std::string adminTokenBeside(const std::string& dbPath);

// Whether `given` is `token`, in time that does not depend on where they differ.
bool sameToken(std::string_view given, std::string_view token);

}  // namespace qova::service
