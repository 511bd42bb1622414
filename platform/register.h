// The platform's classes in the class registry (graphics objects and controls), so that stored
// descriptions can name them. Programs call it at start-up, test programs in their main.
#pragma once

void RegisterPlatformClasses();
