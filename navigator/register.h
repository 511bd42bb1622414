// The navigator's classes in the class registry, with those of the libraries below it, so that
// stored descriptions can name them. Programs call it at start-up, test programs in their main.
#pragma once

void RegisterNavigatorClasses();
