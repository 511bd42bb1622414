// The texts object's classes in the class registry, with the platform's, so that stored
// descriptions can name them. Programs call it at start-up, test programs in their main.
#pragma once

void RegisterCommonClasses();
