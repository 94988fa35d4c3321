#pragma once
// A logic header that pulls in a header of a widgets library: refused.
#include "platform/widgets/qt_scheduler.h"
