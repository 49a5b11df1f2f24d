#pragma once
#include "common/status.h"
#include "lists/record_list.h"
