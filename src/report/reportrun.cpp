/*
 * Ties the runner to its owner widget, whose destruction also deletes it.
 */
#include "report/reportrun.h"

#include <QWidget>

ReportRunner::ReportRunner(QWidget* owner) : QObject(owner), m_owner(owner) {}

ReportRunner::~ReportRunner() = default;

void ReportRunner::run(const QString&, const QString&, int, bool) {}
