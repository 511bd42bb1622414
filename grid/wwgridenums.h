// The grid's enumerations in the property registry, so that stored descriptions name them.
#pragma once

void RegisterGridEnums();
