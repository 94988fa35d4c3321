#pragma once
// A logic header that pulls in a widget: refused.
#include "platform/widgets/crash_notifier.h"
