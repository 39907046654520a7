#pragma once

// The names the sandbox's headers pass around by reference, declared once so that no header needs httplib's
// or another service's full definition.
namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace sandbox {
class Catalog;
class Monitor;
class OAuthService;
class Origin;
struct Profile;
} // namespace sandbox
