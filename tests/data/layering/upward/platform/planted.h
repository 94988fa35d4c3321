#pragma once
// A bottom-layer header that reaches up into the analysis: refused.
#include "analysis/import_generator.h"
