// The framework's exceptions: made, thrown and deleted. What one says to the
// person is in CExceptionReport.cpp, so that the string class, which throws,
// needs nothing of the messages.
#include "platform/framework/CException.h"

void CException::Delete() {
  if (m_bAutoDelete) delete this;
}

void AfxThrowInvalidArgException() { throw new CInvalidArgException; }
void AfxThrowUserException() { throw new CUserException; }
void AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AfxThrowMemoryException() { throw new CMemoryException; }
