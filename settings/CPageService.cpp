/*
 * Shows whether the service runs, and starts or stops it only through the three calls handed in
 * SCalls. Each showing of the page asks the state anew. A start or stop runs on a worker thread
 * while a local event loop keeps the window painting, and the state is asked again only when the
 * call reports success.
 */
#include "CPageService.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <thread>

#include "UiText.h"

CPageService::CPageService(SCalls calls, QWidget* parent)
    : QWidget(parent), m_calls(std::move(calls)) {
    const QString product = QStringLiteral("Sorvane");
    m_text = new QLabel(this);
    m_start = new QPushButton(UiText("%sサービスを起動(&T)").replace(QStringLiteral("%s"), product),
                              this);
    m_stop = new QPushButton(UiText("%sサービスを停止(&O)").replace(QStringLiteral("%s"), product),
                             this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addSpacing(12);
    layout->addWidget(m_start, 0, Qt::AlignLeft);
    layout->addWidget(m_stop, 0, Qt::AlignLeft);
    layout->addStretch(1);
    connect(m_start, &QPushButton::clicked, this, [this] { Run(m_calls.Start); });
    connect(m_stop, &QPushButton::clicked, this, [this] { Run(m_calls.Stop); });
}

void CPageService::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    UpdateState();
}

void CPageService::UpdateState() {
    const int state = m_calls.State ? m_calls.State() : -1;
    // Stopped, stop pending, pause pending and paused (1, 3, 6, 7) count as stopped and enable
    // only Start; any other value enables only Stop.
    const bool stopped = state == 1 || state == 3 || state == 6 || state == 7;
    const QString format =
        stopped ? UiText("%sサービスは停止中です。") : UiText("%sサービスは起動中です。");
    m_text->setText(QString(format).replace(QStringLiteral("%s"), QStringLiteral("Sorvane")));
    m_start->setEnabled(stopped);
    m_stop->setEnabled(!stopped);
}

void CPageService::Run(const std::function<int()>& call) {
    if (!call)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A stop waits for every engine (minutes): the window keeps drawing meanwhile, and takes no
    // input until the call returns.
    int r = -1;
    QEventLoop waiting;
    // r and waiting are captured by reference and stay alive until join. quit is queued, so it
    // runs on the interface thread inside waiting.exec even if call returns before exec starts.
    std::thread worker([&] {
        r = call();
        QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // User input is held back, so no second click can start another call meanwhile.
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    QApplication::restoreOverrideCursor();
    // After a failed call, the text and buttons stay as they were.
    if (r == 0)
        UpdateState();
}
