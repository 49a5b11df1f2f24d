#pragma once
#include <string>

#include "common/ansi_text.h"
#include "storage/item_record.h"
