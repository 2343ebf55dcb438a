#pragma once

// The program's JSON: values with ordered objects (value.h), the reader (parse.h) and the
// writers (write.h).
#include "json/parse.h"
#include "json/value.h"
#include "json/write.h"
