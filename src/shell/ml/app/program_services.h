#pragma once

#include <functional>

#include "shell/ml/app/model_states.h"

namespace shell::ml::app {

// The program's services over Qt: the app-wide toast, the UI thread's event queue, every top-level
// window redrawn, the built-in catalogue and models folder, and the product's user agent. The
// front window comes from the main window's owner.
ModelServices program_model_services(std::function<WindowRef()> front_window);

}  // namespace shell::ml::app
