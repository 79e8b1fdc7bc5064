// Points the plug-in's update check at a server of the host check's own, without anything in the plug-in for it.
// The plug-in reaches libcurl through its dynamic symbol table; this program exports its own curl_easy_setopt,
// which the dynamic linker binds the plug-in's calls to first, and rewrites the address of the maker's server.
#pragma once

namespace update_server_redirect
{
// From now on requests for the maker's server go to http://127.0.0.1:<port> (the same path); 0 stops rewriting.
void redirectTo(int port);
// How many requests were rewritten so far: proof that the plug-in's calls reached this program.
int redirectedRequests();
} // namespace update_server_redirect
