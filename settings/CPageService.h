// CPageService: the service page ("実行と停止"): whether the Sorvane service runs, and buttons
// that start and stop it. The calls that reach the service are given by the main window, so the
// page holds no service logic of its own.
// Threads: the user-interface thread; a start or stop keeps the wait cursor until it returns.
#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

class CPageService : public QWidget {
    Q_OBJECT

  public:
    struct SCalls {
        // The service's state (1 stopped, 2 start pending, 3 stop pending, 4 running,
        // 5 continue pending, 6 pause pending, 7 paused), or -1 when it cannot be asked.
        std::function<int()> State;
        // Start or stop and wait for the end of the pending state: 0 when it got there, else
        // -1 (a message was shown where there was something to say).
        std::function<int()> Start;
        std::function<int()> Stop;
    };

    CPageService(SCalls calls, QWidget* parent);

    // Asks the state and sets the text and the buttons.
    void UpdateState();
    [[nodiscard]] QLabel* StateText() const { return m_text; }
    [[nodiscard]] QPushButton* StartButton() const { return m_start; }
    [[nodiscard]] QPushButton* StopButton() const { return m_stop; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Run(const std::function<int()>& call);

    SCalls m_calls;
    QLabel* m_text = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
};
