#include "SftpClient.h"
#include "TransportFactory.h"

TAVOREN_TRANSPORT_FACTORY
{
    return new SftpClient(login, onServerError);
}
