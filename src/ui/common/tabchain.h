#pragma once

#include <initializer_list>

class QWidget;

// The order Tab visits a window's controls, first to last.
void setTabChain(std::initializer_list<QWidget*> chain);
