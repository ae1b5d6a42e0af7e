#pragma once

// The web engine's and window system's headers, included as system headers by the build.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
