// Building every effect table once, before SDL comes up.
#pragma once

void build_effect_tables();
