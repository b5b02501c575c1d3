// placeholder until the message dialog lands
#include "core/UMsgBox.h"
