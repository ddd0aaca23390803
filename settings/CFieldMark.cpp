/*
 * Keeps a hidden red label for messages and remembers the single field that currently wears a red
 * frame.
 */
#include "CFieldMark.h"

#include <QLabel>

CFieldMark::CFieldMark(QWidget* parent) : m_label(new QLabel(parent)) {
    m_label->setWordWrap(true);
    m_label->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_label->hide();
}

void CFieldMark::Mark(const std::wstring& message, QWidget* field) {
    // Setting an empty style sheet on the previous field removes the frame, and also any other
    // style that field had.
    if (m_marked != nullptr)
        m_marked->setStyleSheet({});
    m_marked = message.empty() ? nullptr : field;
    if (m_marked != nullptr)
        m_marked->setStyleSheet(QStringLiteral("border: 2px solid #c00000;"));
    m_label->setText(QString::fromStdWString(message));
    m_label->setVisible(!message.empty());
}
