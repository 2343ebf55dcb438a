#include "canvas/frame_ring/frame_ring.h"
