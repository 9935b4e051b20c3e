// The editor's worker, "Marrowick home", one per open editor: it starts with the window that the
// home state keeps, renews the screen's aspect every 16 ms and ends when the editor closes, when
// the home tick has not polled it for more than 4 s, when the screen size is unknown or when the
// game window is inactive; however it ends, it sets the window's ended flag, and the home tick's
// next poll then answers "Pointer released". It shows no panel and takes no input yet: the
// editor's panels and their input are built on it.
// Threads: `spawn_home_worker` and `replace_home_worker_start` the script thread; the worker
// its own thread (a painter), which never calls a native nor takes the home state's lock.
#pragma once

#include <memory>
#include <string>

#include "home/paint/editor_window.hpp"
#include "lib/result.hpp"

namespace marrowick {

// A fresh window and the thread that works it; the thread's failure to start is the system's
// text, and nothing runs then. The hint picture (marrowick.png in the mod folder) is the
// worker's to paint.
Result<std::shared_ptr<EditorWindow>> spawn_home_worker(const std::string& hint_picture);

// What starts a worker; a test puts its own in place to play the worker's side of the window.
using HomeWorkerStart = Result<std::shared_ptr<EditorWindow>> (*)(const std::string& hint_picture);

// Null puts the real worker back. Only while no home tick runs.
void replace_home_worker_start(HomeWorkerStart start);

}  // namespace marrowick
