#include "services/console/text_console.h"
