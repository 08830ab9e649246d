#pragma once
// Damaged copies of good files for the hostile-file tests: truncations and random byte changes
// from a fixed seed, so that a failure can be replayed. LZJXC_FUZZ_SECONDS turns the fixed
// count into a time budget (./dev soak).
#include <QByteArray>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <functional>

class TMutator {
public:
    explicit TMutator(quint32 seed) : m_rng(seed) {}

    // Trial n of a good input: first the truncations, then ever stronger mutations.
    QByteArray Mutant(const QByteArray& good, int n)
    {
        QByteArray b = good;
        if (b.isEmpty())
            return b;
        const int size = int(b.size());
        switch (n % 5) {
        case 0: // cut anywhere
            b.truncate(int(m_rng.bounded(quint32(size))));
            break;
        case 1: { // a few bytes changed
            const int count = 1 + int(m_rng.bounded(8u));
            for (int i = 0; i < count; ++i)
                b[int(m_rng.bounded(quint32(size)))] = char(m_rng.bounded(256u));
            break;
        }
        case 2: { // a run overwritten by extreme values
            const int at = int(m_rng.bounded(quint32(size)));
            const int len = std::min(size - at, 1 + int(m_rng.bounded(64u)));
            const char fill = m_rng.bounded(2u) ? '\xff' : '\0';
            for (int i = 0; i < len; ++i)
                b[at + i] = fill;
            break;
        }
        case 3: { // a chunk repeated or moved
            const int from = int(m_rng.bounded(quint32(size)));
            const int len = std::min(size - from, 1 + int(m_rng.bounded(512u)));
            b.insert(int(m_rng.bounded(quint32(size))), good.mid(from, len));
            break;
        }
        default: { // many changes
            const int count = 1 + size / 64;
            for (int i = 0; i < count; ++i)
                b[int(m_rng.bounded(quint32(size)))] = char(m_rng.bounded(256u));
            break;
        }
        }
        return b;
    }

private:
    QRandomGenerator m_rng;
};

// Runs trial(n) count times, or for LZJXC_FUZZ_SECONDS when set; returns the trials run.
inline int RunTrials(int count, const std::function<void(int)>& trial)
{
    const int seconds = qEnvironmentVariableIntValue("LZJXC_FUZZ_SECONDS");
    QElapsedTimer t;
    t.start();
    int n = 0;
    for (;; ++n) {
        if (seconds > 0 ? t.elapsed() >= qint64(seconds) * 1000 : n >= count)
            break;
        trial(n);
    }
    return n;
}
