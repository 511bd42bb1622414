// The dialogs' classes in the class registry, with those of the libraries below them, so that
// stored descriptions and the navigator's dialog buttons can name them. Programs call it at
// start-up, test programs in their main.
#pragma once

void RegisterDialogClasses();
