#include "search/replace_window.h"

#include "platform/busy_window.h"
#include "search/replace_command.h"
