#include "search/replace_command.h"

#include "platform/services.h"
#include "storage/item_record.h"
