#include "lists/labels.h"

#include "labels_test.moc"
#include "mainwin/main_view.h"
#include "search/search_criteria.h"
