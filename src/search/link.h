// The "Links" kind: a text that is one URL and nothing else.
#pragma once

#include <string_view>

namespace orvane::search {

// True for a text that, blanks around it aside, is one web, file or mail
// address: "https://…", "http://…", "ftp://…", "file://…", "mailto:…" or
// "www.…", with no blank inside.
bool is_single_link(std::string_view text);

}  // namespace orvane::search
