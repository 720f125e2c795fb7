#pragma once

#include <string>
#include <string_view>

// Lines name their sender as "nick: text", and the user list shows nicks as they are: a nick must
// not let its owner's lines read as somebody else's, nor pass for a nick in use.

// Why the nick may not be used, whoever else is present; empty when it may.
std::string_view NickProblem(std::string_view nick);

// Nicks with the same key read alike: letter case (Latin and Cyrillic) and blanks do not count.
std::string NickKey(std::string_view nick);
